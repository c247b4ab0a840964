// Uncompressed caching: an image stored in the viewer cache is rewritten with native pixel data in explicit VR
// little endian, on a small pool of threads, while its row already says it is there.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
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
    // Makes the new file of one rewrite, as RewriteUncompressed does.
    using Rewrite = std::function<std::unique_ptr<TempFileBeside>(const std::string&, const std::atomic<bool>*)>;
    // How long Stop waits for the rewrites under way before it lets them go.
    static constexpr std::chrono::milliseconds kStopWait{500};

    // `unfinishedList`: the file in which Stop leaves the files it did not rewrite, for ResumeUnfinished at the
    // next start (empty: they are forgotten). `rewrite` empty: RewriteUncompressed (tests give their own).
    explicit CUncompressPool(std::size_t threads, std::string unfinishedList = {}, Rewrite rewrite = {});
    ~CUncompressPool();
    CUncompressPool(const CUncompressPool&) = delete;
    CUncompressPool& operator=(const CUncompressPool&) = delete;

    // Queues a rewrite of `cacheFile` (once, however often it is asked while it waits). Once stopped, the file
    // only joins the unfinished list.
    void Submit(const std::string& cacheFile);
    // Drops what still waits, asks the rewrites under way to end (between two frames; they leave no temporary
    // file) and waits for them at most `wait`: a thread still decoding then is let go, its work never used.
    // Every file submitted and not yet rewritten goes into the unfinished list. Later submissions join it.
    void Stop(std::chrono::milliseconds wait = kStopWait);
    // Queues the rewrites that an earlier run's Stop left in the unfinished list (the files still there) and
    // removes the list; gives how many were queued.
    std::size_t ResumeUnfinished();
    // Threads that Stop let go while they were still at work: the process must then end without running its
    // static destructors, which they may still reach.
    std::size_t Abandoned() const;
    // Blocks until nothing waits and nothing runs (for tests and orderly hand-overs).
    void WaitIdle();

private:
    struct State;
    static void Work(const std::shared_ptr<State>& state);
    // Syncs the staged files and renames them over their cache files; called and returning with lock held.
    static void NameStaged(State& state, std::unique_lock<std::mutex>& lock);
    // Writes the unfinished files into the list (removes the list when there are none); lock held.
    void SaveUnfinished();

    // Most rewritten files waiting for their common sync.
    static constexpr std::size_t kMaxStaged = 64;

    // Shared with the threads, so that a thread let go by Stop never outlives what it uses.
    std::shared_ptr<State> m_state;
    std::vector<std::thread> m_threads;
    std::size_t m_threadCount;
    std::string m_unfinishedList;
    std::size_t m_abandoned = 0;
};

// The service's pool: one thread per hardware thread, started with its first rewrite, stopped by the load
// thread when it ends; its unfinished list is data/unfinished-rewrites.
CUncompressPool& UncompressedCachePool();
