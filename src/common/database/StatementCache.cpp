#include "common/database/StatementCache.h"

#include <sqlite3.h>

#include <algorithm>

StatementCache::StatementCache(StatementCache&& other) noexcept : m_entries(std::exchange(other.m_entries, {})) {}

StatementCache::~StatementCache()
{
    Clear();
}

sqlite3_stmt* StatementCache::Take(const std::string& sql)
{
    const auto found =
        std::find_if(m_entries.rbegin(), m_entries.rend(), [&](const auto& entry) { return entry.first == sql; });
    if (found == m_entries.rend())
        return nullptr;
    sqlite3_stmt* statement = found->second;
    m_entries.erase(std::next(found).base());
    return statement;
}

void StatementCache::Give(const std::string& sql, sqlite3_stmt* statement) noexcept
{
    if (!statement)
        return;
    // The result of the last step was seen by the caller already; what reset repeats of it is of no interest.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (m_entries.size() >= kCapacity) {
        sqlite3_finalize(m_entries.front().second);
        m_entries.erase(m_entries.begin());
    }
    try {
        m_entries.emplace_back(sql, statement);
    } catch (...) {
        sqlite3_finalize(statement); // not kept is only slower next time
    }
}

void StatementCache::Clear()
{
    for (auto& [sql, statement] : m_entries)
        sqlite3_finalize(statement);
    m_entries.clear();
}
