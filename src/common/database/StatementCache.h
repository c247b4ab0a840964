// The prepared statements of one connection, kept by their text for the next time the same text runs: preparing
// costs more than running a small statement, and the service runs the same few statements thousands of times.
// Only the Query that holds the connection uses its cache, one statement at a time.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct sqlite3_stmt;

class StatementCache {
public:
    static constexpr std::size_t kCapacity = 16;

    StatementCache() = default;
    StatementCache(StatementCache&& other) noexcept;
    StatementCache& operator=(StatementCache&&) = delete;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache();

    // The statement kept for this text, taken out of the cache with no values bound; null when none is kept.
    sqlite3_stmt* Take(const std::string& sql);
    // Keeps a statement after its use: reset, so that it holds no lock or open read, and with its values cleared.
    // When the cache is full, the statement used longest ago is finalized.
    void Give(const std::string& sql, sqlite3_stmt* statement) noexcept;
    // Finalizes every kept statement (before the connection closes).
    void Clear();
    std::size_t Size() const { return m_entries.size(); }

private:
    std::vector<std::pair<std::string, sqlite3_stmt*>> m_entries; // the most recently given last
};
