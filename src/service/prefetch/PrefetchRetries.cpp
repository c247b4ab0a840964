/*
 * Keeps a failure count and a next due time for each list row in a map keyed by row id; an entry
 * counts only while its URL still matches. Nothing here locks, so the object must stay with one
 * thread.
 */
#include "service/prefetch/PrefetchRetries.h"

const CPrefetchRetries::Entry* CPrefetchRetries::Find(std::int64_t id, const std::string& url) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.url == url ? &it->second : nullptr;
}

bool CPrefetchRetries::Due(std::int64_t id, const std::string& url, Clock::time_point now) const
{
    const Entry* entry = Find(id, url);
    return !entry || now >= entry->next;
}

bool CPrefetchRetries::Failed(std::int64_t id, const std::string& url, Clock::time_point now)
{
    Entry& entry = m_entries[id];
    if (entry.url != url)
        entry = Entry{url, 0, now};
    ++entry.attempts;
    if (entry.attempts >= kMaxAttempts) {
        m_entries.erase(id);
        return false;
    }
    // After the third failure attempts is 3, so the wait is 10 s * (1 << 2) = 40 s; the sixth has
    // already returned above.
    entry.next = now + kFirstWait * (1 << (entry.attempts - 1));
    return true;
}

int CPrefetchRetries::Attempts(std::int64_t id, const std::string& url) const
{
    const Entry* entry = Find(id, url);
    return entry ? entry->attempts : 0;
}

void CPrefetchRetries::Forget(std::int64_t id)
{
    m_entries.erase(id);
}

void CPrefetchRetries::KeepOnly(const std::set<std::int64_t>& ids)
{
    std::erase_if(m_entries, [&](const auto& item) { return !ids.contains(item.first); });
}
