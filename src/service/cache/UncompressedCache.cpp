#include "service/cache/UncompressedCache.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "dicom/codec/FrameEncoders.h"
#include "dicom/pixel/PixelData.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/TransferSyntax.h"

#include <algorithm>
#include <boost/format.hpp>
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

void FinishUncompress(bool success, const std::string& cacheFile)
{
    // The new file already took the cache file's name in one rename (when the rewrite succeeded); what is
    // left to do is to remove the leftovers of a failure or of an older version of this program.
    if (!success)
        RemoveQuietly(cacheFile + ".tmp");
    RemoveQuietly(cacheFile + ".dtmp");
}

void fileuncompress(const std::string& cacheFile, const std::atomic<bool>* cancel)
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
            return;
        FileMetaInfo meta = file.Meta();
        CElementList& list = file.Dataset();
        if (!list.Has(tags::PixelData))
            return;
        auto source = std::make_unique<dcm_pixdata_t>(meta, list);
        source->_throw();
        if (source->streamLength() < 1)
            return;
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
            // Written under a temporary name and renamed over the cache file in one step.
            CDicomFile::Save(list, cacheFile, ts::ExplicitLittle, meta.sourceAeTitle);
            finish.success = true;
        } catch (const tarnexception_t& e) {
            LogMessage("DEBUG: %s", e.what());
            LogMessage("ERROR: Failed to uncompress image [%s]", cacheFile.c_str());
        }
    } catch (...) {
        LogCurrentException();
    }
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
        fileuncompress(path, &m_stopping);
        lock.lock();
        m_running.erase(path);
        m_wake.notify_all();
        if (m_waiting.empty() && m_running.empty())
            m_idle.notify_all();
    }
}

void CUncompressPool::Stop()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        m_waiting.clear();
        m_queued.clear();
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
    m_idle.wait(lock, [&] { return m_stopping || (m_waiting.empty() && m_running.empty()); });
}

CUncompressPool& UncompressedCachePool()
{
    static CUncompressPool pool(std::max(1u, std::thread::hardware_concurrency()));
    return pool;
}
