/*
 * Names threads and gives worker loops two waits that a boost interruption can end: a plain sleep,
 * and one that Notify() cuts short through a flag guarded by a mutex.
 */
#include "common/Threads.h"

#include <boost/thread/thread.hpp>
#include <pthread.h>

void SetThreadName(const std::string& name)
{
    // Linux refuses a longer name instead of cutting it, so the cut is made here.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

std::string GetThreadName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

void InterruptibleSleep(std::chrono::milliseconds duration)
{
    boost::this_thread::sleep_for(boost::chrono::milliseconds(duration.count()));
}

void CWakeSignal::Notify()
{
    {
        boost::lock_guard lock(m_mutex);
        m_notified = true;
    }
    m_condition.notify_all();
}

void CWakeSignal::WaitFor(std::chrono::milliseconds duration)
{
    boost::unique_lock lock(m_mutex);
    // Testing the flag ends the wait at once after an earlier Notify() and resumes it after a
    // spurious wake-up. Several notifications before one wait count as one.
    m_condition.wait_for(lock, boost::chrono::milliseconds(duration.count()), [this] { return m_notified; });
    m_notified = false;
}
