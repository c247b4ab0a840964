// Prefetch URLs whose document could not be had yet (the server was down, timed out or failed, or the
// database could not take its rows): each is tried again after a wait that doubles from one failed
// attempt to the next, and given up after a bounded number of attempts. Held in memory only.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>

class CPrefetchRetries {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxAttempts = 6;
    // The wait after the first failed attempt; each further one doubles it (10, 20, 40, 80, 160 s).
    static constexpr std::chrono::seconds kFirstWait{10};

    // False while the wait after the URL's last failed attempt lasts.
    bool Due(std::int64_t id, const std::string& url, Clock::time_point now) const;
    // Counts a failed attempt; true when the URL is to be tried again, false when it has had its attempts.
    bool Failed(std::int64_t id, const std::string& url, Clock::time_point now);
    // Failed attempts counted for the URL so far.
    int Attempts(std::int64_t id, const std::string& url) const;
    void Forget(std::int64_t id);
    // Forgets every URL whose row is gone.
    void KeepOnly(const std::set<std::int64_t>& ids);

private:
    struct Entry {
        std::string url; // a row id given again to another URL starts afresh
        int attempts = 0;
        Clock::time_point next;
    };
    const Entry* Find(std::int64_t id, const std::string& url) const;

    std::map<std::int64_t, Entry> m_entries;
};
