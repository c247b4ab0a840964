// Owns one file descriptor and closes it exactly once.
#pragma once

#include <unistd.h>
#include <utility>

// Any negative number means nothing is held; moving from an object or calling Release() leaves -1
// behind, so its destructor closes nothing.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    explicit operator bool() const { return Valid(); }
    // Closing the returned descriptor becomes the caller's job.
    int Release() { return std::exchange(m_fd, -1); }
    // Never pass the descriptor already held: Reset(5) while holding 5 closes it, then stores the
    // closed number.
    void Reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};
