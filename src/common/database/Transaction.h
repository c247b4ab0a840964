// One transaction on its own pooled connection: BEGIN when it is made, ROLLBACK when it ends without a
// successful Commit. Like Query it never throws; every failure goes to the database's error sink with the
// statement that failed.
#pragma once

#include "common/database/Query.h"

class Transaction {
public:
    // Takes a connection and begins; Begun() says whether that worked.
    explicit Transaction(Database& database);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Rolls back whatever was not committed.
    ~Transaction();

    // The statements of the transaction run on this query.
    Query& GetQuery() { return m_query; }
    // False when no connection could be had or BEGIN failed; Commit then fails too. A caller checks it
    // before its first statement: without a transaction every statement would stand on its own.
    bool Begun() const { return m_begun; }
    // True only when COMMIT succeeded. A transaction that did not begin, or whose COMMIT failed, is rolled
    // back here, so after a false result nothing of it is in the database.
    bool Commit();

private:
    void RollBack();

    Query m_query;
    bool m_begun = false;
    bool m_open = false; // begun and neither committed nor rolled back yet
};
