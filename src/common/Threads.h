// Thread naming and the interruptible waits every worker loop uses.
#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <chrono>
#include <string>

// Names the calling thread (Linux keeps at most 15 bytes; the name is cut there).
void SetThreadName(const std::string& name);
// The calling thread's name as the system holds it.
std::string GetThreadName();
// Sleeps in an interruption point of boost.thread: an interrupted thread leaves with boost::thread_interrupted.
void InterruptibleSleep(std::chrono::milliseconds duration);

// Lets a polling thread start its next pass at once when new work arrives, instead of at the end of its
// interval. The wait is an interruption point; a notification given while nobody waits is kept for the next wait.
class CWakeSignal {
public:
    void Notify();
    // Waits up to the duration, or until notified (then the notification is used up).
    void WaitFor(std::chrono::milliseconds duration);

private:
    boost::mutex m_mutex;
    boost::condition_variable m_condition;
    bool m_notified = false;
};
