// The image download queue: entries in the order they are to be taken, each row id at most once, and the
// set of row ids that workers are working on.
#pragma once

#include "common/LockableContainer.h"
#include "service/model/ImageInfo.h"

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <mutex>
#include <set>
#include <vector>

using ImageQueueContainer = boost::multi_index_container<
    image_info_t,
    boost::multi_index::indexed_by<
        boost::multi_index::sequenced<>,
        boost::multi_index::hashed_unique<boost::multi_index::member<image_info_t, std::int32_t, &image_info_t::id>>>>;

class CImageQueue : public mervok::tarn::lockablecontainer_t<ImageQueueContainer> {
public:
    // Makes the queue hold exactly these entries, in this order, leaving out ids that a worker holds.
    // The load thread calls it each pass with the best rows, so urgent images never wait behind a backlog.
    void Replace(std::vector<image_info_t> entries);
    std::size_t size();
};

extern CImageQueue ImageQueue;

// Row ids between a worker's take and its final progress update.
extern std::recursive_mutex InWorkLock;
extern std::set<std::int32_t> InWorkIds;
