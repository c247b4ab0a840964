// Uncompressed caching: an image stored in the viewer cache is rewritten with native pixel data in explicit VR
// little endian, on a small pool of threads, while its row already says it is there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TempFileBeside;

// Rewrites the cache file `cacheFile` uncompressed: the new file is written beside it under a temporary name,
// synced and renamed over it in one step, so a reader always finds the old or the new file. Errors are logged;
// the file is then left as it was and no temporary file remains. A file that is already explicit VR little
// endian is left as it is. `cancel`, when given and set, ends the rewrite between frames.
void fileuncompress(const std::string& cacheFile, const std::atomic<bool>* cancel = nullptr);
// The rewrite of fileuncompress without its last step: the new file, whole and closed, under a temporary name
// beside the cache file (nothing when the file stays as it is or the rewrite failed).
std::unique_ptr<TempFileBeside> RewriteUncompressed(const std::string& cacheFile,
                                                    const std::atomic<bool>* cancel = nullptr);
// Renames a rewritten file over its cache file (after syncing it when sync), unless the cache file is gone
// meanwhile; false when it did not take the name (the temporary file is then removed).
bool PutInPlace(TempFileBeside& staged, bool sync);
// The last step of every rewrite: removes what a failed or earlier rewrite left beside the file.
void FinishUncompress(bool success, const std::string& cacheFile);

// A fixed number of threads that rewrite the files handed to them, one rewrite per file at a time. Rewritten
// files are synced together, by one sync of the file system per batch, before they take their names.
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
    // Syncs the staged files and renames them over their cache files; called and returning with lock held.
    void NameStaged(std::unique_lock<std::mutex>& lock);
    // Nothing waits, runs or waits for its name; called with m_lock held.
    bool Idle() const;

    // Most rewritten files waiting for their common sync.
    static constexpr std::size_t kMaxStaged = 64;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::string> m_waiting;
    std::set<std::string> m_queued;
    std::set<std::string> m_running;
    std::vector<std::unique_ptr<TempFileBeside>> m_staged; // rewritten, waiting for the sync before the rename
    std::size_t m_naming = 0;                              // threads syncing and renaming a batch
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_threads;
    std::size_t m_threadCount;
};

// The service's pool: one thread per hardware thread, started with its first rewrite, stopped by the load
// thread when it ends.
CUncompressPool& UncompressedCachePool();
