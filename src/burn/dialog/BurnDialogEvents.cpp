/*
 * A mutex-guarded queue with a condition variable; closing is final, as nothing resets m_closed.
 */
#include "burn/dialog/BurnDialogEvents.h"

#include <boost/thread/locks.hpp>

namespace burn {

void CBurnDialogEvents::Post(BurnDialogEvent event)
{
    {
        boost::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        m_events.push_back(std::move(event));
    }
    m_condition.notify_one();
}

std::optional<BurnDialogEvent> CBurnDialogEvents::Wait()
{
    boost::unique_lock lock(m_mutex);
    // Rechecked after each wake-up, since a condition variable can wake without an event.
    while (m_events.empty() && !m_closed)
        m_condition.wait(lock);
    if (m_closed)
        return std::nullopt;
    BurnDialogEvent event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

void CBurnDialogEvents::Close()
{
    {
        boost::lock_guard lock(m_mutex);
        m_closed = true;
        m_events.clear();
    }
    // Wakes every waiter, because each must see m_closed and return empty.
    m_condition.notify_all();
}

bool CBurnDialogEvents::IsClosed() const
{
    boost::lock_guard lock(m_mutex);
    return m_closed;
}

} // namespace burn
