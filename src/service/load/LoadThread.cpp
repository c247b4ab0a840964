#include "service/load/LoadThread.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "common/database/Query.h"
#include "service/ProcessState.h"
#include "service/cache/UncompressedCache.h"
#include "service/database/PrefetchSchema.h"
#include "service/load/ImageQueue.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"
#include "service/url/LoadURI.h"

#include <boost/thread/thread.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Passes of the user's pause after which the load thread clears it by itself.
constexpr int kMaxPausedPasses = 180;

void SetProgress(std::int32_t id, int progress)
{
    std::lock_guard lock(DatabaseLock);
    Query query(*PrefetchDatabase);
    query.execute("update tarn_images set progress = ? where id = ?", {std::int64_t{progress}, std::int64_t{id}});
}

// Up to 1,024 bytes of a response that is not DICOM go into the log, to show what the server sent instead.
void DumpDownload(const std::string& path)
{
    LogMessage("INFO: Download Data Dump START:");
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char bytes[1024];
        std::size_t n = std::fread(bytes, 1, sizeof bytes, file);
        std::fclose(file);
        CTarnLogFile::Instance().WriteRaw(bytes, n);
    }
    LogMessage("INFO: Download Data Dump END [Waiting to 5secs]");
}

enum class StoreResult { Stored, RowGone, Failed };

// Puts a checked download under its cache name, but only while its row still exists: a study removed
// during the download leaves nothing behind.
StoreResult StoreDownload(std::int32_t id, const std::string& downloaded, const std::string& cacheFile)
{
    std::lock_guard lock(DatabaseLock);
    Query query(*PrefetchDatabase);
    if (query.get_string("select count(*) from tarn_images where id = ?", {std::int64_t{id}}) == "0") {
        std::remove(downloaded.c_str());
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(cacheFile).parent_path(), ec);  // only when empty
        return StoreResult::RowGone;
    }
    if (std::rename(downloaded.c_str(), cacheFile.c_str()) != 0) {
        LogMessage("ERROR: Unable to store [%s]: %s", cacheFile.c_str(), std::strerror(errno));
        std::remove(downloaded.c_str());
        return StoreResult::Failed;
    }
    query.execute("update tarn_images set progress = 100 where id = ?", {std::int64_t{id}});
    return StoreResult::Stored;
}

void WorkOn(const image_info_t& entry)
{
    SetProgress(entry.id, 1);
    bool done = false;
    const std::string cacheFile = entry.image ? entry.image->GetCacheFile() : std::string();
    if (!cacheFile.empty()) {
        // Downloaded and checked under a name of its own, so the cache name only ever holds a whole DICOM file.
        const std::string downloaded = cacheFile + ".download-" + std::to_string(::getpid());
        const bool loaded = LoadURI(entry.url, downloaded);
        // A download aborted by shutdown is no failure of the image: its row stays taken until the next start.
        boost::this_thread::interruption_point();
        if (loaded) {
            if (IsValidDicomFile(downloaded)) {
                const StoreResult stored = StoreDownload(entry.id, downloaded, cacheFile);
                if (stored == StoreResult::RowGone)
                    return;
                done = stored == StoreResult::Stored;
                if (done && OptionCacheUncompressed)
                    UncompressedCachePool().Submit(cacheFile);
            } else {
                DumpDownload(downloaded);
                std::remove(downloaded.c_str());
            }
        }
    }
    if (!done) {
        const int progress = entry.progress - 1;
        LogMessage("ERROR: Loading Failed %s attempts %d", entry.image ? entry.image->sopUid.c_str() : "",
                   std::abs(progress));
        SetProgress(entry.id, progress);
    }
}

} // namespace

// The user's pause ends by itself after kMaxPausedPasses passes; the burn thread's lasts as long as it burns.
bool PassIsPaused()
{
    std::lock_guard lock(PauseLock);
    const bool userPause = PauseFlag;
    if (userPause) {
        if (PausedPasses < kMaxPausedPasses) {
            ++PausedPasses;
        } else {
            PausedPasses = 0;
            PauseFlag = false;
        }
    } else {
        PausedPasses = 0;
    }
    return userPause || BurnPauseFlag;
}

std::size_t DownloadWorkerCount(unsigned hardwareThreads)
{
    return std::max<std::size_t>(16, static_cast<std::size_t>(hardwareThreads) + 1);
}

std::size_t QueuedRowLimit(std::size_t workers)
{
    // Enough that the workers never run dry between two passes; each pass picks the best rows again, so an
    // urgent study waits at most one pass however many rows are pending.
    return std::max<std::size_t>(2048, 64 * workers);
}

void QueuePendingImages(std::size_t limit)
{
    std::vector<image_info_t> entries;
    std::lock_guard lock(DatabaseLock);
    Query query(*PrefetchDatabase);
    if (query.get_result(PendingImagesSql() + "limit " + std::to_string(limit))) {
        while (query.fetch_row()) {
            const std::int32_t id = query.getval(0);
            const std::string uid = query.getstr(1), suid = query.getstr(2), stuid = query.getstr(3);
            const std::string url = query.getstr(7);
            const std::int32_t progress = query.getval(10);
            if (id == 0 || url.empty())
                continue;
            auto study = std::make_shared<Study>("", stuid, "");
            auto series = std::make_shared<Series>(study, suid);
            entries.emplace_back(id, url, progress, std::make_shared<DImage>(series, uid));
        }
    }
    query.free_result();
    ImageQueue.Replace(entries);
}

void LoadImageThread()
{
    SetThreadName("LoadImageThread");
    while (!boost::this_thread::interruption_requested()) {
        while (ImageQueue.empty())
            ImageQueue.wait();
        if (boost::this_thread::interruption_requested())
            return;
        image_info_t entry = ImageQueue.pop_front({}, [](image_info_t& taken) {
            std::lock_guard lock(InWorkLock);
            InWorkIds.insert(taken.id);
        });
        if (entry.id == 0)
            continue;
        try {
            WorkOn(entry);
        } catch (const boost::thread_interrupted&) {
            std::lock_guard lock(InWorkLock);
            InWorkIds.erase(entry.id);
            throw;
        } catch (...) {
            LogCurrentException();
        }
        std::lock_guard lock(InWorkLock);
        InWorkIds.erase(entry.id);
    }
}

void LoadThread()
{
    const std::size_t workerCount = DownloadWorkerCount(boost::thread::hardware_concurrency());
    SetThreadName("LoadThread");
    boost::thread_group workers;
    try {
        for (std::size_t i = 0; i < workerCount; ++i)
            workers.create_thread([] {
                try {
                    LoadImageThread();
                } catch (const boost::thread_interrupted&) {
                }
            });
        {
            std::lock_guard lock(DatabaseLock);
            Query query(*PrefetchDatabase);
            query.execute("update tarn_images set progress = 0 where progress != 100");
        }
        while (!boost::this_thread::interruption_requested()) {
            if (!PassIsPaused()) {
                QueuePendingImages(QueuedRowLimit(workerCount));
                LoadWake.WaitFor(ServiceSecond());
            } else {
                ImageQueue.Replace({});  // nothing new starts while paused
                // Paused passes keep their full second: the pause ends by itself after a number of them.
                InterruptibleSleep(ServiceSecond());
            }
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        LogCurrentException();
    }
    workers.interrupt_all();
    workers.join_all();
    UncompressedCachePool().Stop();
    LogMessage("INFO: Manual Image Load Thread END");
}
