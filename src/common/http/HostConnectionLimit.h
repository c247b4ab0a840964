// The process-wide cap on simultaneous connections to one server: every HTTP transfer holds a slot of
// its server for its whole life, and a caller that finds all slots taken waits for one.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class HostConnectionLimit {
public:
    static constexpr int kDefaultPerHost = 4;

    // A held slot; gives it back when destroyed.
    class Slot {
    public:
        Slot(HostConnectionLimit& owner, std::string key) : m_owner(&owner), m_key(std::move(key)) {}
        Slot(Slot&& other) noexcept : m_owner(other.m_owner), m_key(std::move(other.m_key)) { other.m_owner = nullptr; }
        Slot& operator=(Slot&&) = delete;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot()
        {
            if (m_owner)
                m_owner->Release(m_key);
        }

    private:
        HostConnectionLimit* m_owner;
        std::string m_key;
    };

    explicit HostConnectionLimit(int perHost = kDefaultPerHost) : m_perHost(perHost < 1 ? 1 : perHost) {}
    HostConnectionLimit(const HostConnectionLimit&) = delete;
    HostConnectionLimit& operator=(const HostConnectionLimit&) = delete;

    // The one limit of the process, shared by every HTTP request.
    static HostConnectionLimit& Process();

    // Waits until the server named by key has a free slot. Gives nothing when the calling boost thread
    // is asked to end while it waits, so shutdown never hangs behind a busy server.
    std::optional<Slot> Acquire(const std::string& key);
    // Slots of the server in use now.
    int InUse(const std::string& key) const;
    int PerHost() const { return m_perHost; }

private:
    void Release(const std::string& key);

    struct Waiter;
    // One server's slots in use and the callers waiting for one. A freed slot passes straight to the caller that
    // has waited longest, so a caller never waits behind later ones, and only that one wakes. While any caller
    // waits, every slot is in use.
    struct Server {
        int inUse = 0;
        std::deque<Waiter*> waiting; // oldest first
    };

    const int m_perHost;
    mutable std::mutex m_mutex;
    std::map<std::string, Server> m_servers; // every server asked for (a handful), kept for the process's life
};
