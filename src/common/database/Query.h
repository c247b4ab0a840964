// One short-lived unit of work on the database: holds a pooled connection while it lives and runs
// statements on it. Values from outside are passed beside the statement text and bound to its markers.
#pragma once

#include "common/database/Database.h"
#include "common/database/SqlValue.h"

#include <cstdint>
#include <string>

struct sqlite3_stmt;

class Query {
public:
    explicit Query(Database& database);
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    // Runs one statement to its first step and finishes it; true when it gave a row or was done.
    // Waits out a busy database up to 5 times 200 ms.
    bool execute(const std::string& sql, const SqlValues& values = {});
    // Prepares the statement and makes its first step; the statement (null on failure) stays open
    // for fetch_row until free_result.
    sqlite3_stmt* get_result(const std::string& sql, const SqlValues& values = {});
    // Advances to the next row; true when a row is current.
    bool fetch_row();
    // The column's text; empty without a row, for a column past the end or for NULL.
    std::string getstr(int column);
    // The column at the cursor, advancing the cursor.
    std::string getstr();
    // The column as a 32-bit integer; 0 without a row, for a column past the end or for NULL.
    int getval(int column);
    int getval();
    void free_result();
    // The first column of the first row as text (empty when there is none); no statement stays open.
    std::string get_string(const std::string& sql, const SqlValues& values = {});

    // The text of the last statement run or opened by this query.
    const std::string& GetLastQuery() const { return m_lastQuery; }
    // SQLite's message and code for the connection (empty and 0 without one).
    std::string GetError() const;
    int GetErrno() const;
    // False when no connection could be had; every operation then does nothing.
    bool Connected() const { return m_connection != nullptr; }
    // True when the connection could open the file for reading only (no write permission).
    bool is_readonly() const;
    // True while a transaction begun on the connection has neither committed nor rolled back.
    bool InTransaction() const;
    Database& GetDatabase() { return m_database; }

private:
    enum class PrepareResult { Ok, Failed, NoStatement, SeveralStatements };
    // The connection's kept statement for the text, else a new one; with the values bound.
    PrepareResult Prepare(const std::string& sql, const SqlValues& values, sqlite3_stmt** statement);
    PrepareResult PrepareNew(const std::string& sql, sqlite3_stmt** statement);
    bool ColumnPresent(int column) const;
    // Reports a step result other than a row or done; gives false.
    bool ReportStepResult(int result);

    Database& m_database;
    Database::Connection* m_connection = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::string m_statementSql; // the text m_statement was prepared from, its key among the kept statements
    bool m_row = false;
    bool m_done = false; // the open statement has no more rows (stepping it again would restart it)
    std::uint16_t m_cursor = 0;
    std::string m_result;
    std::string m_lastQuery;
    int m_keptStep = 0;
    bool m_keptStepValid = false;
};
