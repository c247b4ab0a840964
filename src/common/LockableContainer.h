// A sequence container turned into a queue shared between threads: every operation runs under the
// container's own recursive mutex; consumers poll with wait(), which nobody notifies.
#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <chrono>
#include <functional>

namespace mervok::tarn {

template <typename C>
class lockablecontainer_t : protected C {
public:
    using value_type = typename C::value_type;
    using callback_t = std::function<void(value_type&)>;

    lockablecontainer_t() = default;
    lockablecontainer_t(const lockablecontainer_t&) = delete;
    lockablecontainer_t& operator=(const lockablecontainer_t&) = delete;
    virtual ~lockablecontainer_t() = default;

    virtual bool empty()
    {
        boost::unique_lock lock(m_mutex);
        return C::empty();
    }

    // Removes and gives the first element, or a default element (and runs no callback) when empty.
    virtual value_type pop_front(const callback_t& afterUnlock = {}, const callback_t& underLock = {})
    {
        return Pop(true, afterUnlock, underLock);
    }

    virtual value_type pop_back(const callback_t& afterUnlock = {}, const callback_t& underLock = {})
    {
        return Pop(false, afterUnlock, underLock);
    }

    // Inserts with the container's own rules (a unique container silently drops a duplicate).
    virtual void push_back(const value_type& element)
    {
        boost::unique_lock lock(m_mutex);
        C::push_back(element);
    }

    virtual void push_front(const value_type& element)
    {
        boost::unique_lock lock(m_mutex);
        C::push_front(element);
    }

    // Waits up to 500 ms; an interruption point of the thread library.
    virtual void wait()
    {
        boost::unique_lock lock(m_mutex);
        m_condition.wait_for(lock, boost::chrono::milliseconds(500));
    }

protected:
    // For instances that refill the container in bulk: idle consumers start at once instead of at their next poll.
    void NotifyWaiters() { m_condition.notify_all(); }

    boost::recursive_mutex m_mutex;

private:
    value_type Pop(bool front, const callback_t& afterUnlock, const callback_t& underLock)
    {
        boost::unique_lock lock(m_mutex);
        if (C::empty())
            return value_type();
        value_type element = front ? C::front() : C::back();
        if (front)
            C::pop_front();
        else
            C::pop_back();
        if (underLock)
            underLock(element);
        lock.unlock();
        if (afterUnlock)
            afterUnlock(element);
        return element;
    }

    boost::condition_variable_any m_condition;
};

} // namespace mervok::tarn
