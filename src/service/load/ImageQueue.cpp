#include "service/load/ImageQueue.h"

CImageQueue ImageQueue;
std::recursive_mutex InWorkLock;
std::set<std::int32_t> InWorkIds;

void CImageQueue::Replace(std::vector<image_info_t> entries)
{
    // The new entries are put in order and indexed before the lock is taken, and the old ones are let go after it
    // is given back: the workers wait on the lock only for the exchange. Only what a worker took is left out under
    // the lock, where taking an entry and marking it in work are one step.
    ImageQueueContainer fresh;
    for (image_info_t& entry : entries)
        fresh.push_back(std::move(entry));
    {
        boost::unique_lock lock(m_mutex);
        {
            std::lock_guard inWork(InWorkLock);
            auto& byId = fresh.get<1>();
            for (std::int32_t id : InWorkIds)
                byId.erase(id);
        }
        ImageQueueContainer::swap(fresh);
        if (!ImageQueueContainer::empty())
            NotifyWaiters();
    }
}

std::size_t CImageQueue::size()
{
    boost::unique_lock lock(m_mutex);
    return ImageQueueContainer::size();
}
