#include "service/load/ImageQueue.h"

CImageQueue ImageQueue;
std::recursive_mutex InWorkLock;
std::set<std::int32_t> InWorkIds;

void CImageQueue::Replace(const std::vector<image_info_t>& entries)
{
    boost::unique_lock lock(m_mutex);
    ImageQueueContainer::clear();
    std::lock_guard inWork(InWorkLock);
    for (const image_info_t& entry : entries) {
        if (!InWorkIds.count(entry.id))
            ImageQueueContainer::push_back(entry);
    }
    if (!ImageQueueContainer::empty())
        NotifyWaiters();
}

std::size_t CImageQueue::size()
{
    boost::unique_lock lock(m_mutex);
    return ImageQueueContainer::size();
}
