// The SQLite database file with its pool of open connections, shared by every thread of the program.
// Each Query borrows one connection for its lifetime; errors go to the IError sink and never throw.
#pragma once

#include "common/database/IError.h"
#include "common/database/StatementCache.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>

struct sqlite3;

class Database {
public:
    // A pooled connection: busy while a Query holds it, which alone uses its kept statements.
    struct Connection {
        sqlite3* handle = nullptr;
        bool busy = false;
        StatementCache statements;
    };

    // Waits of one statement on a lock held by another connection before it gives SQLITE_BUSY.
    static constexpr int kBusyTimeoutMs = 500;

    // No connection is opened yet. A missing file is created readable by its owner only (0600).
    Database(std::string fileName, IError* sink);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    virtual ~Database();

    // The first free pooled connection, else a newly opened one; null when the file cannot be opened.
    Connection* grabdb();
    void freedb(Connection* connection);

    // Formats the message (cut at 4,999 characters) and hands it to the sink; nothing without a sink.
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void error(Query& query, const char* format, ...) __attribute__((format(printf, 3, 4)));

    const std::string& GetFileName() const { return m_fileName; }
    // Connections opened so far (all stay open until the object ends).
    std::size_t GetPoolSize() const;

private:
    sqlite3* Open();

    std::string m_fileName;
    std::list<Connection> m_pool; // a list: handed-out Connection pointers stay valid as it grows
    IError* m_sink;
    mutable std::mutex m_mutex;
};
