#include "common/database/Database.h"

#include "common/Paths.h"

#include <sqlite3.h>

#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxMessage = 4999;

std::string FormatMessage(const char* format, va_list arguments)
{
    char text[kMaxMessage + 1];
    std::vsnprintf(text, sizeof text, format, arguments);
    return text;
}

} // namespace

Database::Database(std::string fileName, IError* sink) : m_fileName(std::move(fileName)), m_sink(sink) {}

Database::~Database()
{
    std::lock_guard lock(m_mutex);
    for (auto& connection : m_pool) {
        connection.statements.Clear();
        sqlite3_close_v2(connection.handle);
    }
    for (auto& connection : m_pool)
        if (connection.busy)
            error("destroying Database object before Query object");
    m_pool.clear();
}

sqlite3* Database::Open()
{
    // The file holds patient names: when it does not exist yet, make it readable by its owner only
    // (SQLite gives its journal files the same permissions).
    int fd = ::open(m_fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnlyFileMode);
    if (fd >= 0)
        ::close(fd);
    sqlite3* handle = nullptr;
    // Connections move between threads from one Query to the next: serialized mode allows that.
    int result = sqlite3_open_v2(m_fileName.c_str(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (result != SQLITE_OK) {
        error("Can't open database: %s\n", handle ? sqlite3_errmsg(handle) : sqlite3_errstr(result));
        sqlite3_close(handle);
        return nullptr;
    }
    // Readers and the one writer at a time must not starve each other: in WAL mode readers never wait
    // for a writer, and a statement that meets a lock waits a little before it reports busy.
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    char* message = nullptr;
    if (sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, &message) != SQLITE_OK)
        error("Can't use the WAL journal mode on %s: %s", m_fileName.c_str(),
              message ? message : sqlite3_errmsg(handle));
    sqlite3_free(message);
    // In WAL mode NORMAL never corrupts the file; a crash may lose the last progress updates, which the next
    // start redoes anyway (rows not at 100 go back to 0), while FULL would cost one disk flush per image.
    sqlite3_exec(handle, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return handle;
}

Database::Connection* Database::grabdb()
{
    {
        std::lock_guard lock(m_mutex);
        for (auto& connection : m_pool) {
            if (!connection.busy) {
                connection.busy = true;
                return &connection;
            }
        }
    }
    // Opening may wait on the file's locks: do it without holding the pool.
    sqlite3* handle = Open();
    if (!handle)
        return nullptr;
    try {
        std::lock_guard lock(m_mutex);
        m_pool.push_back(Connection{handle, true, {}});
        return &m_pool.back();
    } catch (const std::bad_alloc&) {
        sqlite3_close_v2(handle);
        error("grabdb: OPENDB struct couldn't be created");
        return nullptr;
    }
}

void Database::freedb(Connection* connection)
{
    if (!connection)
        return;
    std::lock_guard lock(m_mutex);
    connection->busy = false;
}

std::size_t Database::GetPoolSize() const
{
    std::lock_guard lock(m_mutex);
    return m_pool.size();
}

void Database::error(const char* format, ...)
{
    if (!m_sink)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::string message = FormatMessage(format, arguments);
    va_end(arguments);
    m_sink->error(*this, message);
}

void Database::error(Query& query, const char* format, ...)
{
    if (!m_sink)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::string message = FormatMessage(format, arguments);
    va_end(arguments);
    m_sink->error(*this, query, message);
}
