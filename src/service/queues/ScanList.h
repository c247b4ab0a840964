// Requests of the pipe commands "scan" and "scanquick"; the scan thread takes them and drops them.
#pragma once

#include <deque>
#include <mutex>
#include <string>

struct ScanRequest {
    std::string argument;
    bool quick = false;
};

class CScanRequestList {
public:
    void Append(ScanRequest request);
    // The first request, removed. Call only when the list is not empty (its one caller checks first).
    ScanRequest PopScanRequest();
    bool Empty() const;
    std::size_t Size() const;

private:
    mutable std::mutex m_mutex;
    std::deque<ScanRequest> m_requests;
};

extern CScanRequestList ScanRequestList;

// Thread procedure: drains the scan list until interrupted.
void ScanImageThread();
