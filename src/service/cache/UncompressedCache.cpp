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
#include <cstring>
#include <filesystem>
#include <memory>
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

CUncompressPool::CUncompressPool(std::size_t threads) : m_threadCount(std::max<std::size_t>(1, threads)) {}

CUncompressPool::~CUncompressPool()
{
    Stop();
}

void CUncompressPool::Submit(const std::string& cacheFile)
{
    std::lock_guard lock(m_lock);
    if (m_stopping)
        return;
    if (m_threads.empty())
        for (std::size_t i = 0; i < m_threadCount; ++i)
            m_threads.emplace_back([this] { Work(); });
    if (m_queued.insert(cacheFile).second)
        m_waiting.push_back(cacheFile);
    m_wake.notify_one();
}

void CUncompressPool::Work()
{
    SetThreadName("Uncompress");
    std::unique_lock lock(m_lock);
    while (true) {
        // The first waiting file that no other thread is rewriting: a file is rewritten by one thread at a time.
        auto next = m_waiting.end();
        m_wake.wait(lock, [&] {
            if (m_stopping)
                return true;
            next = std::find_if(m_waiting.begin(), m_waiting.end(),
                                [&](const std::string& path) { return m_running.count(path) == 0; });
            return next != m_waiting.end();
        });
        if (m_stopping)
            return;
        std::string path = *next;
        m_waiting.erase(next);
        m_queued.erase(path);
        m_running.insert(path);
        lock.unlock();
        std::unique_ptr<TempFileBeside> staged = RewriteUncompressed(path, &m_stopping);
        lock.lock();
        if (staged && !m_stopping)
            m_staged.push_back(std::move(staged));
        m_running.erase(path);
        // The rewritten files take their names together, after one sync that puts all of them on disk: a name
        // never holds a file that a crash of the machine could leave incomplete.
        if (!m_staged.empty() && (m_staged.size() >= kMaxStaged || m_waiting.empty()))
            NameStaged(lock);
        m_wake.notify_all();
        if (Idle())
            m_idle.notify_all();
    }
}

bool CUncompressPool::Idle() const
{
    return m_waiting.empty() && m_running.empty() && m_staged.empty() && m_naming == 0;
}

void CUncompressPool::NameStaged(std::unique_lock<std::mutex>& lock)
{
    std::vector<std::unique_ptr<TempFileBeside>> staged;
    staged.swap(m_staged);
    ++m_naming;
    lock.unlock();
    const bool synced = SyncFileSystem(staged.front()->TempPath());
    if (!synced)
        LogMessage("ERROR: Unable to sync the rewritten cache files beside [%s]: %s",
                   staged.front()->FinalPath().c_str(), std::strerror(errno));
    for (auto& file : staged)
        if (synced) // unsynced files are dropped: the cache keeps the files as they were
            PutInPlace(*file, false);
    staged.clear();
    lock.lock();
    --m_naming;
}

void CUncompressPool::Stop()
{
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<TempFileBeside>> staged;
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        m_waiting.clear();
        m_queued.clear();
        staged.swap(m_staged); // dropped unnamed: the cache keeps the files as they were
        threads.swap(m_threads);
        m_wake.notify_all();
        m_idle.notify_all();
    }
    for (auto& thread : threads)
        thread.join();
}

void CUncompressPool::WaitIdle()
{
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [&] { return m_stopping || Idle(); });
}

CUncompressPool& UncompressedCachePool()
{
    static CUncompressPool pool(std::max(1u, std::thread::hardware_concurrency()));
    return pool;
}
