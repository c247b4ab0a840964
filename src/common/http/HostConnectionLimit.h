// The process-wide cap on simultaneous connections to one server: every HTTP transfer holds a slot of
// its server for its whole life, and a caller that finds all slots taken waits for one. Slow transfers never
// hold every slot while others wait: when all of a server's slots carry slow transfers and a caller waits, the
// newest of them gives its slot up and waits again behind the callers that did not.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class HostConnectionLimit {
public:
    static constexpr int kDefaultPerHost = 4;

    // A held slot; gives it back when destroyed. Used by one thread at a time.
    class Slot {
    public:
        Slot(Slot&& other) noexcept
            : m_owner(other.m_owner),
              m_key(std::move(other.m_key)),
              m_number(other.m_number),
              m_slow(other.m_slow)
        {
            other.m_owner = nullptr;
        }
        Slot& operator=(Slot&&) = delete;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot()
        {
            if (m_owner)
                m_owner->Release(m_key, m_number, m_slow);
        }

        // Whether the transfer on this slot moves slowly (judged by the transfer, window by window).
        void SetSlow(bool slow);
        bool IsSlow() const { return m_slow; }
        // True when this slot's transfer should end so that a waiting caller gets the slot: every slot of its
        // server carries a slow transfer, a caller waits that has not given way itself, and of the slow slots this
        // one was handed out last, so the transfers that have come furthest go on. Once told, the slot no longer
        // counts as slow, so that only one transfer gives way for each such caller.
        bool MustGiveWay();

    private:
        friend class HostConnectionLimit;
        Slot(HostConnectionLimit& owner, std::string key, std::uint64_t number, bool slow)
            : m_owner(&owner),
              m_key(std::move(key)),
              m_number(number),
              m_slow(slow)
        {}

        HostConnectionLimit* m_owner;
        std::string m_key;
        std::uint64_t m_number; // of the server's slots handed out, counting from 1
        bool m_slow;
    };

    explicit HostConnectionLimit(int perHost = kDefaultPerHost) : m_perHost(perHost < 1 ? 1 : perHost) {}
    HostConnectionLimit(const HostConnectionLimit&) = delete;
    HostConnectionLimit& operator=(const HostConnectionLimit&) = delete;

    // The one limit of the process, shared by every HTTP request.
    static HostConnectionLimit& Process();

    // Waits until the server named by key has a free slot. Gives nothing when the calling boost thread
    // is asked to end while it waits, so shutdown never hangs behind a busy server.
    // gaveWay: the caller's last transfer gave its slot up for being slow. Such a caller gets a slot only when no
    // other caller waits, and its slot starts as slow, so that it gives way again at once to a caller that comes.
    // Beyond one such caller per slot, it waits as any other, so that threads held back behind slow transfers do
    // not pile up while others keep coming.
    std::optional<Slot> Acquire(const std::string& key, bool gaveWay = false);
    // Slots of the server in use now, and those of them held by slow transfers.
    int InUse(const std::string& key) const;
    int Slow(const std::string& key) const;
    int PerHost() const { return m_perHost; }

private:
    void Release(const std::string& key, std::uint64_t number, bool slow);

    struct Waiter;
    // One server's slots in use and the callers waiting for one. A freed slot passes straight to the caller that
    // has waited longest (among those that did not give way, when there are any), so a caller never waits behind
    // later ones, and only that one wakes. While any caller waits, every slot is in use.
    struct Server {
        int inUse = 0;
        std::uint64_t handedOut = 0;    // slots handed out so far: the number of the latest
        std::set<std::uint64_t> slow;   // numbers of the slots in use that carry a slow transfer
        std::size_t gaveWayWaiting = 0; // waiting callers that gave way
        std::deque<Waiter*> waiting;    // oldest first
    };

    const int m_perHost;
    mutable std::mutex m_mutex;
    std::map<std::string, Server> m_servers; // every server asked for (a handful), kept for the process's life
};
