#include "common/database/Transaction.h"

Transaction::Transaction(Database& database) : m_query(database)
{
    m_begun = m_query.Connected() && m_query.execute("BEGIN TRANSACTION;");
    m_open = m_begun;
}

Transaction::~Transaction()
{
    RollBack();
}

bool Transaction::Commit()
{
    if (!m_open) {
        if (m_query.Connected() && !m_begun)
            m_query.GetDatabase().error(m_query, "commit of a transaction that did not begin");
        return false;
    }
    if (m_query.execute("COMMIT;")) {
        m_open = false;
        return true;
    }
    RollBack();
    return false;
}

void Transaction::RollBack()
{
    if (!m_open)
        return;
    m_open = false;
    // Some failures (an I/O error in COMMIT, for example) end the transaction already; a ROLLBACK then
    // would only report that none is active.
    if (m_query.InTransaction())
        m_query.execute("ROLLBACK;");
}
