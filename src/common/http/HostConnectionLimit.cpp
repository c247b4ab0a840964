#include "common/http/HostConnectionLimit.h"

#include <boost/thread/thread.hpp>
#include <chrono>

HostConnectionLimit& HostConnectionLimit::Process()
{
    // Never destroyed: detached threads may still finish a transfer while the process exits.
    static HostConnectionLimit* limit = new HostConnectionLimit();
    return *limit;
}

std::optional<HostConnectionLimit::Slot> HostConnectionLimit::Acquire(const std::string& key)
{
    std::unique_lock lock(m_mutex);
    Server& server = m_servers[key];
    for (;;) {
        if (server.inUse < m_perHost) {
            ++server.inUse;
            return std::optional<Slot>(std::in_place, *this, key);
        }
        if (boost::this_thread::interruption_requested())
            return std::nullopt;
        // Polled as well as notified, because an interruption request does not wake this wait.
        ++server.waiting;
        server.freed.wait_for(lock, std::chrono::milliseconds(200));
        --server.waiting;
    }
}

int HostConnectionLimit::InUse(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_servers.find(key);
    return it == m_servers.end() ? 0 : it->second.inUse;
}

void HostConnectionLimit::Release(const std::string& key)
{
    std::condition_variable* freed = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_servers.find(key);
        if (it == m_servers.end())
            return;
        Server& server = it->second;
        --server.inUse;
        if (server.waiting > 0)
            freed = &server.freed;
    }
    // Notified after the lock is given back, so the woken caller takes the slot without waiting for the lock
    // again; the entry is never removed, so its condition outlives this call.
    if (freed)
        freed->notify_one();
}
