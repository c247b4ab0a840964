// Uncompressed caching: an image stored in the viewer cache is rewritten with native pixel data in explicit VR
// little endian, on a small pool of threads, while its row already says it is there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Rewrites the cache file `cacheFile` uncompressed: the new file is written beside it as <file>.tmp and renamed
// over it in one step, so a reader always finds the old or the new file. Errors are logged; the file is then
// left as it was and no temporary file remains. A file that is already explicit VR little endian is left as it is. `cancel`, when given and set, ends the rewrite between frames.
void fileuncompress(const std::string& cacheFile, const std::atomic<bool>* cancel = nullptr);
// The last step of every rewrite: removes what a failed or earlier rewrite left beside the file.
void FinishUncompress(bool success, const std::string& cacheFile);

// A fixed number of threads that rewrite the files handed to them, one rewrite per file at a time.
class CUncompressPool {
public:
    explicit CUncompressPool(std::size_t threads);
    ~CUncompressPool();
    CUncompressPool(const CUncompressPool&) = delete;
    CUncompressPool& operator=(const CUncompressPool&) = delete;

    // Queues a rewrite of `cacheFile` (once, however often it is asked while it waits). Ignored once stopped.
    void Submit(const std::string& cacheFile);
    // Drops what still waits, ends the rewrites under way between two frames (they leave no temporary file)
    // and joins the threads. Later submissions are ignored.
    void Stop();
    // Blocks until nothing waits and nothing runs (for tests and orderly hand-overs).
    void WaitIdle();

private:
    void Work();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::string> m_waiting;
    std::set<std::string> m_queued;
    std::set<std::string> m_running;
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_threads;
    std::size_t m_threadCount;
};

// The service's pool: one thread per hardware thread, started with its first rewrite, stopped by the load
// thread when it ends.
CUncompressPool& UncompressedCachePool();
