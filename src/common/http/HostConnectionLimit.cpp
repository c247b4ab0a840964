#include "common/http/HostConnectionLimit.h"

#include <boost/thread/thread.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <semaphore.h>

namespace {

// How often a waiting caller looks whether its thread is asked to end, which does not wake it.
constexpr std::chrono::milliseconds kInterruptionPoll{200};

} // namespace

// A caller waiting in Acquire, on its stack. Release marks it handed (under the limit's mutex) and then wakes it
// through its own semaphore: the slot is already the caller's, nobody can take it between. The semaphore may be
// destroyed as soon as its waiter returns: glibc's semaphores allow that even while the poster is still leaving
// sem_post.
struct HostConnectionLimit::Waiter {
    Waiter() { ::sem_init(&m_woken, 0, 0); }
    ~Waiter() { ::sem_destroy(&m_woken); }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // False when the time passed without a wake-up.
    bool WaitFor(std::chrono::milliseconds time)
    {
        timespec until{};
        ::clock_gettime(CLOCK_MONOTONIC, &until);
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(time).count();
        until.tv_sec += static_cast<time_t>((until.tv_nsec + nanoseconds) / 1'000'000'000);
        until.tv_nsec = static_cast<long>((until.tv_nsec + nanoseconds) % 1'000'000'000);
        while (::sem_clockwait(&m_woken, CLOCK_MONOTONIC, &until) != 0) {
            if (errno == ETIMEDOUT)
                return false;
        }
        return true;
    }
    void Wait()
    {
        while (::sem_wait(&m_woken) != 0) {
        }
    }
    void Wake() { ::sem_post(&m_woken); }

    bool handed = false;
    bool gaveWay = false;     // counted in the server's gaveWayWaiting while it waits
    std::uint64_t number = 0; // of the slot handed to it

private:
    sem_t m_woken;
};

HostConnectionLimit& HostConnectionLimit::Process()
{
    // Never destroyed: detached threads may still finish a transfer while the process exits.
    static HostConnectionLimit* limit = new HostConnectionLimit();
    return *limit;
}

std::optional<HostConnectionLimit::Slot> HostConnectionLimit::Acquire(const std::string& key, bool gaveWay)
{
    std::unique_lock lock(m_mutex);
    Server& server = m_servers[key]; // never removed, so the reference outlives the lock
    if (server.inUse < m_perHost) {
        ++server.inUse;
        const std::uint64_t number = ++server.handedOut;
        if (gaveWay)
            server.slow.insert(number);
        return Slot(*this, key, number, gaveWay);
    }
    if (boost::this_thread::interruption_requested())
        return std::nullopt;
    Waiter waiter;
    waiter.gaveWay = gaveWay && server.gaveWayWaiting < static_cast<std::size_t>(m_perHost);
    server.gaveWayWaiting += waiter.gaveWay ? 1 : 0;
    server.waiting.push_back(&waiter);
    lock.unlock();
    while (!waiter.WaitFor(kInterruptionPoll)) {
        if (!boost::this_thread::interruption_requested())
            continue;
        lock.lock();
        if (!waiter.handed) {
            std::erase(server.waiting, &waiter);
            server.gaveWayWaiting -= waiter.gaveWay ? 1 : 0;
            return std::nullopt;
        }
        lock.unlock();
        // The slot came with the request to end. Its wake-up is on the way and must be taken before the waiter
        // goes; then the slot passes on.
        waiter.Wait();
        Release(key, waiter.number, waiter.gaveWay);
        return std::nullopt;
    }
    return Slot(*this, key, waiter.number, waiter.gaveWay);
}

int HostConnectionLimit::InUse(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_servers.find(key);
    return it == m_servers.end() ? 0 : it->second.inUse;
}

int HostConnectionLimit::Slow(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_servers.find(key);
    return it == m_servers.end() ? 0 : static_cast<int>(it->second.slow.size());
}

void HostConnectionLimit::Slot::SetSlow(bool slow)
{
    if (!m_owner || slow == m_slow)
        return;
    std::lock_guard lock(m_owner->m_mutex);
    std::set<std::uint64_t>& slowSlots = m_owner->m_servers[m_key].slow;
    if (slow)
        slowSlots.insert(m_number);
    else
        slowSlots.erase(m_number);
    m_slow = slow;
}

bool HostConnectionLimit::Slot::MustGiveWay()
{
    if (!m_owner || !m_slow)
        return false;
    std::lock_guard lock(m_owner->m_mutex);
    Server& server = m_owner->m_servers[m_key];
    if (server.slow.size() < static_cast<std::size_t>(m_owner->m_perHost) ||
        server.waiting.size() == server.gaveWayWaiting || *server.slow.rbegin() != m_number)
        return false;
    server.slow.erase(m_number);
    m_slow = false;
    return true;
}

void HostConnectionLimit::Release(const std::string& key, std::uint64_t number, bool slow)
{
    Waiter* next = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_servers.find(key);
        if (it == m_servers.end())
            return;
        Server& server = it->second;
        if (slow)
            server.slow.erase(number);
        if (server.waiting.empty()) {
            --server.inUse;
            return;
        }
        // The caller that waited longest among those that did not give way, else the one that gave way first.
        auto chosen = std::find_if(server.waiting.begin(), server.waiting.end(),
                                   [](const Waiter* waiter) { return !waiter->gaveWay; });
        if (chosen == server.waiting.end())
            chosen = server.waiting.begin();
        next = *chosen;
        server.waiting.erase(chosen);
        next->number = ++server.handedOut;
        if (next->gaveWay) {
            --server.gaveWayWaiting;
            server.slow.insert(next->number);
        }
        next->handed = true;
    }
    // Woken after the lock is given back, so the waiter runs on without taking the lock again.
    next->Wake();
}
