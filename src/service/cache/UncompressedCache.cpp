#include "service/cache/UncompressedCache.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/TempFileBeside.h"
#include "common/Threads.h"
#include "dicom/codec/FrameEncoders.h"
#include "dicom/pixel/PixelData.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/TransferSyntax.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <system_error>

using namespace mervok::tarn;

namespace {

void RemoveQuietly(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Runs the final step on every way out of the rewrite.
class CFinishGuard {
public:
    explicit CFinishGuard(const std::string& path) : m_path(path) {}
    ~CFinishGuard() { FinishUncompress(success, m_path); }
    CFinishGuard(const CFinishGuard&) = delete;
    CFinishGuard& operator=(const CFinishGuard&) = delete;
    bool success = false;

private:
    const std::string& m_path;
};

} // namespace

bool PutInPlace(TempFileBeside& staged, bool sync)
{
    // A study removed while its rewrite waited must not get the file back.
    if (!FileExists(staged.FinalPath()))
        return false;
    if (staged.Commit(sync))
        return true;
    LogMessage("ERROR: Failed to uncompress image [%s]: %s", staged.FinalPath().c_str(), std::strerror(errno));
    return false;
}

void FinishUncompress(bool success, const std::string& cacheFile)
{
    // The new file already took the cache file's name in one rename (when the rewrite succeeded); what is
    // left to do is to remove the leftovers of a failure or of an older version of this program.
    if (!success)
        RemoveQuietly(cacheFile + ".tmp");
    RemoveQuietly(cacheFile + ".dtmp");
}

std::unique_ptr<TempFileBeside> RewriteUncompressed(const std::string& cacheFile, const std::atomic<bool>* cancel)
{
    CFinishGuard finish(cacheFile);
    try {
        CDicomFile file;
        try {
            file = CDicomFile::Load(cacheFile);
        } catch (const tarnexception_t& e) {
            LogMessage("DEBUG: %s", e.what());
            TARN_THROW(boost::format("unable to open dicom file [%s]") % cacheFile);
        }
        // Already what the rewrite would make: the file stays as downloaded, byte for byte.
        if (file.TransferSyntax() == ts::ExplicitLittle)
            return nullptr;
        FileMetaInfo meta = file.Meta();
        CElementList& list = file.Dataset();
        if (!list.Has(tags::PixelData))
            return nullptr;
        auto source = std::make_unique<dcm_pixdata_t>(meta, list);
        source->_throw();
        if (source->streamLength() < 1)
            return nullptr;
        source->parse(false);
        if (source->frames.empty())
            TARN_THROW(boost::format("failed to parse frames from dicom file [%s]") % cacheFile);

        // One frame is built in memory, more go through a spool file beside the cache file.
        std::vector<std::uint8_t> memory;
        std::unique_ptr<dcm_pixdata_t> target =
            source->frames.size() == 1 ? std::make_unique<dcm_pixdata_t>(memory, ts::ExplicitLittle)
                                       : std::make_unique<dcm_pixdata_t>(cacheFile + ".ptmp", ts::ExplicitLittle);
        target->_throw();
        CPixelImage image;
        std::vector<std::uint8_t> frame;
        dcm_pixdata_t::filter_t filter;
        filter.clamp = false;
        for (std::size_t n = 0; n < source->frames.size(); ++n) {
            if (cancel != nullptr && cancel->load())
                TARN_THROW(boost::format("rewrite of [%s] stopped by shutdown") % cacheFile);
            source->getFrame(static_cast<int>(n), image, filter, dcm_pixdata_t::J2K_IPP_OPENJPEG);
            imageToRaw(frame, image, false, 0);
            target->addFrame(frame);
        }
        target->info = source->info;
        target->add(list, &meta);
        try {
            // Written whole under a temporary name beside the cache file; the caller renames it over the cache
            // file once it is on disk.
            auto staged = std::make_unique<TempFileBeside>(cacheFile);
            if (!staged->IsOpen() || !staged->Close())
                TARN_THROW(boost::format("unable to write beside [%s]: %s") % cacheFile % std::strerror(errno));
            CDicomFile::Save(list, staged->TempPath(), ts::ExplicitLittle, meta.sourceAeTitle,
                             CDicomFile::Durability::Deferred);
            finish.success = true;
            return staged;
        } catch (const tarnexception_t& e) {
            LogMessage("DEBUG: %s", e.what());
            LogMessage("ERROR: Failed to uncompress image [%s]", cacheFile.c_str());
        }
    } catch (...) {
        LogCurrentException();
    }
    return nullptr;
}

void fileuncompress(const std::string& cacheFile, const std::atomic<bool>* cancel)
{
    if (std::unique_ptr<TempFileBeside> staged = RewriteUncompressed(cacheFile, cancel))
        PutInPlace(*staged, true);
}

struct CUncompressPool::State {
    Rewrite rewrite;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::condition_variable threadEnded;
    std::deque<std::string> waiting;
    std::set<std::string> queued;
    std::set<std::string> running;
    std::vector<std::unique_ptr<TempFileBeside>> staged; // rewritten, waiting for the sync before the rename
    std::size_t naming = 0;                              // threads syncing and renaming a batch
    std::size_t liveThreads = 0;
    // Submitted and not yet done with (rewritten and named, refused, or failed): what Stop leaves unfinished.
    std::set<std::string> unfinished;
    std::atomic<bool> stopping{false};

    // Nothing waits, runs or waits for its name; called with lock held.
    bool Idle() const { return waiting.empty() && running.empty() && staged.empty() && naming == 0; }
};

CUncompressPool::CUncompressPool(std::size_t threads, std::string unfinishedList, Rewrite rewrite)
    : m_state(std::make_shared<State>()),
      m_threadCount(std::max<std::size_t>(1, threads)),
      m_unfinishedList(std::move(unfinishedList))
{
    m_state->rewrite =
        rewrite ? std::move(rewrite) : Rewrite([](const std::string& file, const std::atomic<bool>* cancel) {
            return RewriteUncompressed(file, cancel);
        });
}

CUncompressPool::~CUncompressPool()
{
    // A pool that nobody stopped (in a tool or a test) waits for its rewrites; the service stops its own pool,
    // with the bound, before it ends.
    Stop(std::chrono::hours(24));
}

void CUncompressPool::Submit(const std::string& cacheFile)
{
    State& state = *m_state;
    std::lock_guard lock(state.lock);
    if (state.stopping) {
        if (state.unfinished.insert(cacheFile).second)
            SaveUnfinished();
        return;
    }
    if (m_threads.empty()) {
        for (std::size_t i = 0; i < m_threadCount; ++i)
            m_threads.emplace_back([shared = m_state] { Work(shared); });
        state.liveThreads = m_threads.size();
    }
    state.unfinished.insert(cacheFile);
    if (state.queued.insert(cacheFile).second)
        state.waiting.push_back(cacheFile);
    state.wake.notify_one();
}

void CUncompressPool::Work(const std::shared_ptr<State>& shared)
{
    SetThreadName("Uncompress");
    State& state = *shared;
    std::unique_lock lock(state.lock);
    while (true) {
        // The first waiting file that no other thread is rewriting: a file is rewritten by one thread at a time.
        auto next = state.waiting.end();
        state.wake.wait(lock, [&] {
            if (state.stopping)
                return true;
            next = std::find_if(state.waiting.begin(), state.waiting.end(),
                                [&](const std::string& path) { return state.running.count(path) == 0; });
            return next != state.waiting.end();
        });
        if (state.stopping)
            break;
        std::string path = *next;
        state.waiting.erase(next);
        state.queued.erase(path);
        state.running.insert(path);
        lock.unlock();
        std::unique_ptr<TempFileBeside> staged = state.rewrite(path, &state.stopping);
        lock.lock();
        if (staged && !state.stopping)
            state.staged.push_back(std::move(staged));
        else if (!state.stopping && !state.queued.contains(path))
            state.unfinished.erase(path); // nothing to do, or a failure that is logged and not tried again
        state.running.erase(path);
        // The rewritten files take their names together, after one sync that puts all of them on disk: a name
        // never holds a file that a crash of the machine could leave incomplete.
        if (!state.staged.empty() && (state.staged.size() >= kMaxStaged || state.waiting.empty()))
            NameStaged(state, lock);
        state.wake.notify_all();
        if (state.Idle())
            state.idle.notify_all();
    }
    --state.liveThreads;
    state.threadEnded.notify_all();
}

void CUncompressPool::NameStaged(State& state, std::unique_lock<std::mutex>& lock)
{
    std::vector<std::unique_ptr<TempFileBeside>> staged;
    staged.swap(state.staged);
    ++state.naming;
    lock.unlock();
    const bool synced = SyncFileSystem(staged.front()->TempPath());
    if (!synced)
        LogMessage("ERROR: Unable to sync the rewritten cache files beside [%s]: %s",
                   staged.front()->FinalPath().c_str(), std::strerror(errno));
    std::vector<std::string> done;
    for (auto& file : staged) {
        if (synced) // unsynced files are dropped: the cache keeps the files as they were
            PutInPlace(*file, false);
        done.push_back(file->FinalPath());
    }
    staged.clear();
    lock.lock();
    // A file submitted again meanwhile (a download replaced it) stays unfinished until its next rewrite ends.
    for (const std::string& path : done)
        if (!state.queued.contains(path) && !state.running.contains(path))
            state.unfinished.erase(path);
    --state.naming;
}

void CUncompressPool::Stop(std::chrono::milliseconds wait)
{
    State& state = *m_state;
    std::vector<std::thread> threads;
    std::unique_lock lock(state.lock);
    if (state.stopping)
        return; // stopped before: its list was saved then, and later submissions keep it up to date
    state.stopping = true;
    state.waiting.clear();
    state.queued.clear();
    state.staged.clear(); // dropped unnamed: the cache keeps the files as they were
    threads.swap(m_threads);
    state.wake.notify_all();
    state.idle.notify_all();
    // A thread ends once its rewrite reaches the next frame; one decoding a frame that takes longer is let go.
    if (state.threadEnded.wait_for(lock, wait, [&] { return state.liveThreads == 0; })) {
        lock.unlock();
        for (auto& thread : threads)
            thread.join();
        lock.lock();
    } else {
        m_abandoned += state.liveThreads;
        LogMessage("WARNING: %zu rewrites of cached images were still decoding at shutdown; their files stay as "
                   "they are and are rewritten at the next start",
                   state.liveThreads);
        for (auto& thread : threads)
            thread.detach();
    }
    SaveUnfinished();
}

void CUncompressPool::SaveUnfinished()
{
    if (m_unfinishedList.empty())
        return;
    const std::set<std::string>& unfinished = m_state->unfinished;
    if (unfinished.empty()) {
        RemoveQuietly(m_unfinishedList);
        return;
    }
    // One name after the other, each ended by a NUL: no path holds that byte.
    TempFileBeside list(m_unfinishedList);
    bool written = list.IsOpen();
    for (const std::string& path : unfinished)
        written = written && std::fwrite(path.c_str(), 1, path.size() + 1, list.File()) == path.size() + 1;
    if (!written || !list.Commit(true))
        LogMessage("ERROR: Unable to keep the %zu unfinished rewrites of cached images in [%s]: %s", unfinished.size(),
                   m_unfinishedList.c_str(), std::strerror(errno));
}

std::size_t CUncompressPool::ResumeUnfinished()
{
    if (m_unfinishedList.empty())
        return 0;
    std::ifstream in(m_unfinishedList, std::ios::binary);
    if (!in)
        return 0; // none left by the last run
    const std::string names{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    RemoveQuietly(m_unfinishedList);
    std::size_t queued = 0;
    for (std::size_t begin = 0; begin < names.size();) {
        std::size_t end = names.find('\0', begin);
        if (end == std::string::npos)
            end = names.size();
        const std::string path = names.substr(begin, end - begin);
        begin = end + 1;
        std::error_code ec;
        if (!path.empty() && path.front() == '/' && std::filesystem::is_regular_file(path, ec)) {
            Submit(path);
            ++queued;
        }
    }
    if (queued > 0)
        LogMessage("INFO: Rewriting %zu cached images uncompressed that the last run left unfinished", queued);
    return queued;
}

std::size_t CUncompressPool::Abandoned() const
{
    std::lock_guard lock(m_state->lock);
    return m_abandoned;
}

void CUncompressPool::WaitIdle()
{
    State& state = *m_state;
    std::unique_lock lock(state.lock);
    state.idle.wait(lock, [&] { return state.stopping || state.Idle(); });
}

CUncompressPool& UncompressedCachePool()
{
    static CUncompressPool pool(std::max(1u, std::thread::hardware_concurrency()),
                                GetDataPath() + "unfinished-rewrites");
    return pool;
}
