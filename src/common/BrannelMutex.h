// A recursive mutex for short critical sections, and its scope lock that accepts a null mutex.
#pragma once

#include <mutex>

// Lets one thread take the same lock repeatedly, each Lock needing its own Unlock, and ties that
// pair to a C++ scope. The scope lock stores a raw pointer, so the mutex must outlive it.
class CBrannelMutex {
public:
    CBrannelMutex() = default;
    CBrannelMutex(const CBrannelMutex&) = delete;
    CBrannelMutex& operator=(const CBrannelMutex&) = delete;
    virtual ~CBrannelMutex() = default;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

class CBrannelScopeLock {
public:
    explicit CBrannelScopeLock(CBrannelMutex* mutex) : m_mutex(mutex)
    {
        if (m_mutex)
            m_mutex->Lock();
    }
    CBrannelScopeLock(const CBrannelScopeLock&) = delete;
    CBrannelScopeLock& operator=(const CBrannelScopeLock&) = delete;
    virtual ~CBrannelScopeLock()
    {
        // Tests the same pointer as the constructor, so a null mutex is neither locked nor
        // unlocked.
        if (m_mutex) {
            m_mutex->Unlock();
            m_mutex = nullptr;
        }
    }

private:
    CBrannelMutex* m_mutex;
};
