/*
 * Defines the two process-wide queues and the thread that empties the scan list. Each
 * CScanRequestList method takes the mutex for itself, so a check and a later pop are two separate
 * steps. That works because ScanImageThread is the only one to pop: others can only add requests
 * in between.
 */
#include "service/queues/BurnQueue.h"
#include "service/queues/ScanList.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "common/Threads.h"

#include <boost/thread/thread.hpp>

CDBurnQueue TCDBurnQueue;
CScanRequestList ScanRequestList;

void CScanRequestList::Append(ScanRequest request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
}

ScanRequest CScanRequestList::PopScanRequest()
{
    std::lock_guard lock(m_mutex);
    if (m_requests.empty())
        TARN_THROW("PopScanRequest on an empty scan list");
    ScanRequest request = std::move(m_requests.front());
    m_requests.pop_front();
    return request;
}

bool CScanRequestList::Empty() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.empty();
}

std::size_t CScanRequestList::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void ScanImageThread()
{
    SetThreadName("ScanImageThread");
    try {
        while (!boost::this_thread::interruption_requested()) {
            while (!ScanRequestList.Empty()) {
                try {
                    ScanRequestList.PopScanRequest(); // a scan request has no effect beyond its log line
                } catch (const boost::thread_interrupted&) {
                    throw;
                } catch (...) {
                    LogCurrentException();
                }
            }
            // Waits up to 10 * 500 ms = 5 s but looks at the list before each sleep, so a new
            // request is picked up after about half a second at most.
            for (int i = 0; i < 10 && ScanRequestList.Empty(); ++i)
                InterruptibleSleep(std::chrono::milliseconds(500));
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        LogCurrentException();
    }
    LogMessage("INFO: ScanImageThread END");
}
