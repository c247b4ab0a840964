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
    for (;;) {
        int& used = m_inUse[key];
        if (used < m_perHost) {
            ++used;
            return std::optional<Slot>(std::in_place, *this, key);
        }
        if (boost::this_thread::interruption_requested())
            return std::nullopt;
        // Polled as well as notified, because an interruption request does not wake this wait.
        m_freed.wait_for(lock, std::chrono::milliseconds(200));
    }
}

int HostConnectionLimit::InUse(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_inUse.find(key);
    return it == m_inUse.end() ? 0 : it->second;
}

void HostConnectionLimit::Release(const std::string& key)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = m_inUse.find(key);
        if (it != m_inUse.end() && --it->second <= 0)
            m_inUse.erase(it);
    }
    m_freed.notify_all();
}
