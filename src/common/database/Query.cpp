/*
 * Runs SQL text on one pooled connection, taken in the constructor and handed back in the
 * destructor. execute() makes a single step and gives the statement back to the connection's
 * cache. get_result(), fetch_row(), the column readers and free_result() form a read loop around
 * m_statement, which is non-null while that loop is open. Both ways go through Prepare(), which
 * takes a kept statement or compiles a new one and then binds the values. Failures of a statement
 * are reported through the Database and come back as false, null or an empty value.
 */
#include "common/database/Query.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <variant>

namespace {

// execute waits out a busy database this many times, this long each time.
constexpr int kBusyRetries = 5;
constexpr auto kBusyWait = std::chrono::milliseconds(200);

} // namespace

Query::Query(Database& database) : m_database(database), m_connection(database.grabdb()) {}

// A statement still open here means free_result() was not called after get_result(). It is
// finalized before freedb(), because from then on another Query may take the connection.
Query::~Query()
{
    if (m_statement) {
        m_database.error(*this, "sqlite3_finalize in destructor");
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
    m_database.freedb(m_connection);
}

Query::PrepareResult Query::PrepareNew(const std::string& sql, sqlite3_stmt** statement)
{
    sqlite3* handle = m_connection->handle;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), statement, &tail) != SQLITE_OK) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
        return PrepareResult::Failed;
    }
    // SQLite compiles empty or comment-only text without error but gives no statement.
    if (!*statement)
        return PrepareResult::NoStatement;
    // Only one statement is run per call: a second one in the text would be dropped without a word.
    const char* end = sql.data() + sql.size();
    if (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        // Compiling the rest of the text tells harmless trailing characters from a second
        // statement: after "SELECT 1; " the rest yields null and the result is Ok, after "SELECT
        // 1; SELECT 2" it yields a statement and the text is refused.
        int result = sqlite3_prepare_v2(handle, tail, static_cast<int>(end - tail), &next, nullptr);
        if (result != SQLITE_OK || next) {
            sqlite3_finalize(next);
            sqlite3_finalize(*statement);
            *statement = nullptr;
            return result != SQLITE_OK ? PrepareResult::Failed : PrepareResult::SeveralStatements;
        }
    }
    return PrepareResult::Ok;
}

Query::PrepareResult Query::Prepare(const std::string& sql, const SqlValues& values, sqlite3_stmt** statement)
{
    *statement = m_connection->statements.Take(sql);
    // A kept statement skips PrepareNew() and its checks, which its text passed when it was first
    // compiled.
    if (!*statement) {
        const PrepareResult prepared = PrepareNew(sql, statement);
        if (prepared != PrepareResult::Ok)
            return prepared;
    }
    // SQLite numbers parameter markers from 1. Markers beyond the last value stay NULL, since the
    // cache clears old bindings, while a value without a marker fails the bind.
    int index = 1;
    for (const SqlValue& value : values) {
        int result = std::visit(
            [&](const auto& v) {
                // SQLITE_TRANSIENT makes SQLite copy the text. The statement from get_result() is
                // stepped after this call has returned, when the caller's values may be gone.
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                    return sqlite3_bind_text(*statement, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
                else
                    return sqlite3_bind_int64(*statement, index, static_cast<sqlite3_int64>(v));
            },
            value);
        if (result != SQLITE_OK) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
            return PrepareResult::Failed;
        }
        ++index;
    }
    return PrepareResult::Ok;
}

bool Query::ReportStepResult(int result)
{
    // The low byte is the primary code, so extended codes fall under their family:
    // SQLITE_BUSY_SNAPSHOT, 517, gives 5, which is SQLITE_BUSY.
    switch (result & 0xff) {
    case SQLITE_BUSY:
        m_database.error(*this, "execute: database busy");
        break;
    case SQLITE_MISUSE:
        m_database.error(*this, "execute: database misuse");
        break;
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        m_database.error(*this, "execute: unknown result code");
        break;
    default:
        // Every other code is an error of the statement; SQLite's message says which.
        m_database.error(*this, "%s", sqlite3_errmsg(m_connection->handle));
        break;
    }
    return false;
}

bool Query::execute(const std::string& sql, const SqlValues& values)
{
    if (!m_connection)
        return false;
    // Set before any report, because the sink may print GetLastQuery() beside the message.
    m_lastQuery = sql;
    if (m_statement) {
        m_database.error(*this, "execute: query busy");
        return false;
    }
    for (int attempt = 0;; ++attempt) {
        sqlite3_stmt* statement = nullptr;
        switch (Prepare(sql, values, &statement)) {
        case PrepareResult::Failed:
            m_database.error(*this, "execute: prepare query failed");
            return false;
        case PrepareResult::NoStatement:
            m_database.error(*this, "execute: query failed");
            return false;
        case PrepareResult::SeveralStatements:
            m_database.error(*this, "execute: more than one statement in the text");
            return false;
        case PrepareResult::Ok:
            break;
        }
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW || result == SQLITE_DONE) {
            // Giving the statement back resets it, so a row it produced cannot be read afterwards;
            // use get_result() or get_string() for that.
            m_connection->statements.Give(sql, statement);
            return true;
        }
        // Finalizing before the sleep leaves nothing of this statement open while waiting; the
        // next attempt prepares and binds afresh.
        sqlite3_finalize(statement);
        // Attempts 0 to 4 sleep and retry, attempt 5 reports: at most six steps and 1,000 ms of
        // sleep, on top of the connection's own busy timeout within each step.
        if ((result & 0xff) == SQLITE_BUSY && attempt < kBusyRetries) {
            std::this_thread::sleep_for(kBusyWait);
            continue;
        }
        return ReportStepResult(result);
    }
}

sqlite3_stmt* Query::get_result(const std::string& sql, const SqlValues& values)
{
    if (!m_connection)
        return nullptr;
    // Recorded here too, so that an error of this statement names it.
    m_lastQuery = sql;
    if (m_statement) {
        m_database.error(*this, "get_result: query busy");
        return m_statement;
    }
    m_statementSql = sql;
    switch (Prepare(sql, values, &m_statement)) {
    case PrepareResult::Failed:
        m_database.error(*this, "get_result: prepare query failed");
        return nullptr;
    case PrepareResult::NoStatement:
        m_database.error(*this, "get_result: query failed");
        return nullptr;
    case PrepareResult::SeveralStatements:
        m_database.error(*this, "get_result: more than one statement in the text");
        return nullptr;
    case PrepareResult::Ok:
        break;
    }
    // The first step is made here but its result is only kept. An error in it still returns the
    // statement and is reported by the first fetch_row().
    m_keptStep = sqlite3_step(m_statement);
    m_keptStepValid = true;
    m_done = false;
    return m_statement;
}

bool Query::fetch_row()
{
    m_row = false;
    m_cursor = 0;
    if (!m_connection || !m_statement || m_done)
        return false;
    // The first call uses up the step get_result() made; stepping again here would skip the first
    // row.
    int result = m_keptStepValid ? m_keptStep : sqlite3_step(m_statement);
    m_keptStepValid = false;
    if (result == SQLITE_ROW) {
        m_row = true;
        return true;
    }
    m_done = true;
    if (result == SQLITE_DONE)
        return false;
    return ReportStepResult(result);
}

bool Query::ColumnPresent(int column) const
{
    return m_row && m_statement && column >= 0 && column < sqlite3_column_count(m_statement);
}

std::string Query::getstr(int column)
{
    if (!ColumnPresent(column))
        return {};
    const unsigned char* text = sqlite3_column_text(m_statement, column);
    if (!text)
        return {};
    // The length is asked after sqlite3_column_text(), so it counts the bytes of the text form,
    // and zero bytes inside the text are kept.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

// Shares its cursor with getval(), and fetch_row() sets it back to 0: getstr() followed by
// getval() reads columns 0 and 1. The cursor moves on even when the column is absent.
std::string Query::getstr()
{
    return getstr(m_cursor++);
}

int Query::getval(int column)
{
    if (!ColumnPresent(column))
        return 0;
    return sqlite3_column_int(m_statement, column);
}

int Query::getval()
{
    return getval(m_cursor++);
}

// Must end each read loop before the next execute() or get_result(), which otherwise report the
// query as busy. It may be called with nothing open.
void Query::free_result()
{
    if (m_statement) {
        m_connection->statements.Give(m_statementSql, m_statement);
        m_statement = nullptr;
    }
    m_row = false;
    m_done = false;
    m_keptStepValid = false;
}

std::string Query::get_string(const std::string& sql, const SqlValues& values)
{
    m_result.clear();
    if (!m_connection)
        return m_result;
    if (m_statement) {
        // The open statement belongs to the caller's own loop; it must not be taken over or finalised.
        m_lastQuery = sql;
        m_database.error(*this, "get_result: query busy");
        return m_result;
    }
    if (!get_result(sql, values))
        return m_result;
    if (fetch_row())
        m_result = getstr(0);
    // Needed with or without a row, and only after getstr() has copied the text, because the reset
    // ends the life of the column data.
    free_result();
    return m_result;
}

std::string Query::GetError() const
{
    return m_connection ? sqlite3_errmsg(m_connection->handle) : std::string();
}

int Query::GetErrno() const
{
    return m_connection ? sqlite3_errcode(m_connection->handle) : 0;
}

bool Query::is_readonly() const
{
    // SQLite answers -1 for an unknown database name, hence the comparison with 1.
    return m_connection && sqlite3_db_readonly(m_connection->handle, "main") == 1;
}

bool Query::InTransaction() const
{
    // Autocommit is off from BEGIN until the transaction ends, including when SQLite itself rolls
    // back after an error; Transaction::RollBack() relies on this to leave out a needless
    // ROLLBACK.
    return m_connection && sqlite3_get_autocommit(m_connection->handle) == 0;
}
