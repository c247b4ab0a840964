#include "service/load/LoadThread.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/TempFileBeside.h"
#include "common/Threads.h"
#include "common/database/Query.h"
#include "service/ProcessState.h"
#include "service/cache/UncompressedCache.h"
#include "service/database/PrefetchSchema.h"
#include "service/load/ImageQueue.h"
#include "service/load/ProgressWriter.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"
#include "service/url/LoadURI.h"

#include <boost/thread/thread.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Passes of the user's pause after which the load thread clears it by itself.
constexpr int kMaxPausedPasses = 180;
// How often the load thread looks at the queue while a large backlog drains.
constexpr std::chrono::milliseconds kLowQueuePoll{20};

void FailAttempt(const image_info_t& entry, ProgressWriter& writer)
{
    const int progress = entry.progress - 1;
    LogMessage("ERROR: Loading Failed %s attempts %d", entry.image ? LogPrintable(entry.image->sopUid).c_str() : "",
               std::abs(progress));
    writer.Failed(entry.id, progress);
}

// Up to 1,024 bytes of a response that is not DICOM go into the log, to show what the server sent instead.
void DumpDownload(const std::string& path)
{
    LogMessage("INFO: Download Data Dump START:");
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char bytes[1024];
        std::size_t n = std::fread(bytes, 1, sizeof bytes, file);
        std::fclose(file);
        // Escaped, so a body that holds line breaks cannot pass for lines of the log.
        const std::string shown = LogPrintable(std::string(bytes, n)) + "\n";
        CTarnLogFile::Instance().WriteRaw(shown.data(), shown.size());
    }
    LogMessage("INFO: Download Data Dump END [Waiting to 5secs]");
}

// A new temporary file beside the cache file. The study folder is made only when it is missing, so the
// images of a study after its first one cost no folder look-ups.
std::unique_ptr<TempFileBeside> OpenDownloadFile(const std::string& cacheFile)
{
    auto download = std::make_unique<TempFileBeside>(cacheFile, kOwnerOnlyFileMode);
    if (!download->IsOpen() && errno == ENOENT && CreateDirectoryTree(cacheFile, kOwnerOnlyFolderMode))
        download = std::make_unique<TempFileBeside>(cacheFile, kOwnerOnlyFileMode);
    if (!download->IsOpen()) {
        LogMessage("ERROR: Unable to write beside [%s]: %s", cacheFile.c_str(), std::strerror(errno));
        return nullptr;
    }
    return download;
}

// Downloads and checks one image under a temporary name; the writer gives it its cache name. Any failure
// is a failed attempt, written by the writer as well.
void WorkOn(const image_info_t& entry, ProgressWriter& writer)
{
    writer.Taken(entry.id);
    const std::string cacheFile = entry.image ? entry.image->CacheFilePath() : std::string();
    if (!cacheFile.empty()) {
        if (std::unique_ptr<TempFileBeside> download = OpenDownloadFile(cacheFile)) {
            std::vector<unsigned char> body; // a small body as written, checked without reading the file back
            const bool loaded = LoadURI(entry.url, *download, DefaultHttpClient(), &body);
            // A download aborted by shutdown is no failure of the image: its row stays taken until the next start.
            boost::this_thread::interruption_point();
            if (loaded) {
                if (!FileExists(download->TempPath())) {
                    // The study's folder went while the image downloaded (a remove): there is nothing to judge.
                    // The attempt still counts in case the rows stayed; with the rows gone the writer changes
                    // nothing.
                    LogMessage("INFO: Download of %s dropped, its file was removed meanwhile [%s]",
                               LogPrintable(entry.image->sopUid).c_str(), download->TempPath().c_str());
                    writer.Failed(entry.id, entry.progress - 1);
                    return;
                }
                if (body.empty() ? IsValidDicomFile(download->TempPath())
                                 : IsValidDicomFile(download->TempPath(), body)) {
                    writer.Stored(entry.id, entry.progress, std::move(download), OptionCacheUncompressed);
                    return;
                }
                DumpDownload(download->TempPath());
            }
        }
    }
    FailAttempt(entry, writer);
}

} // namespace

// The user's pause ends by itself after kMaxPausedPasses passes; the burn thread's lasts as long as a job
// downloads or records, and as long as the user's would while the job's dialog waits for its user.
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
    bool burnPause = BurnPauseFlag;
    if (BurnPauseFlag && BurnPauseWaiting) {
        if (BurnWaitPasses < kMaxPausedPasses)
            ++BurnWaitPasses;
        else
            burnPause = false;
    } else {
        BurnWaitPasses = 0;
    }
    return userPause || burnPause;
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

std::size_t QueuePendingImages(std::size_t limit)
{
    std::vector<image_info_t> entries;
    std::shared_ptr<Series> series;
    std::size_t rows = 0;
    std::lock_guard lock(DatabaseLock);
    Query query(*PrefetchDatabase);
    if (query.get_result(PendingImagesSql() + "limit " + std::to_string(limit))) {
        while (query.fetch_row()) {
            ++rows;
            const std::int32_t id = query.getval(0);
            const std::string uid = query.getstr(1), suid = query.getstr(2), stuid = query.getstr(3);
            const std::string url = query.getstr(7);
            const std::int32_t progress = query.getval(10);
            if (id == 0 || url.empty())
                continue;
            // The rows of a series mostly come together: they share its study and series, as a job's images do.
            if (!series || series->seriesUid != suid || series->parent->studyUid != stuid)
                series = std::make_shared<Series>(std::make_shared<Study>("", stuid, ""), suid);
            entries.emplace_back(id, url, progress, std::make_shared<DImage>(series, uid));
        }
    }
    query.free_result();
    ImageQueue.Replace(std::move(entries));
    return rows;
}

void WaitForLowQueue(std::size_t limit)
{
    // More rows wait than the queue holds: the next pass comes as soon as the queue runs low, so that a large
    // prefetch never leaves the workers idle until the second is over. Never sooner than one poll, though: the
    // queue also stays low when the rows a pass picked are all still in work, waiting for the writer to record
    // their outcome, and passes back to back would hold the database lock the writer needs to do that.
    const auto passEnd = std::chrono::steady_clock::now() + ServiceSecond();
    do {
        LoadWake.WaitFor(kLowQueuePoll);
    } while (ImageQueue.size() > limit / 4 && std::chrono::steady_clock::now() < passEnd);
}

void LoadImageThread(ProgressWriter& writer)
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
        // From here the writer takes the id out of InWorkIds once the image's outcome is written.
        try {
            WorkOn(entry, writer);
        } catch (const boost::thread_interrupted&) {
            std::lock_guard lock(InWorkLock);
            InWorkIds.erase(entry.id);
            throw;
        } catch (...) {
            LogCurrentException();
            FailAttempt(entry, writer); // tried again like any failed attempt, not left taken until a restart
        }
    }
}

void RemoveAbandonedDownloads(const std::string& cacheFolder)
{
    namespace fs = std::filesystem;
    const std::string ours = std::to_string(::getpid());
    auto abandoned = [&ours](const std::string& name) {
        // The temporary files of downloads, and <file>.download-<pid> of earlier versions: of another process.
        if (const auto temp = TempFileBeside::ParseTempName(name))
            return temp->process != ours;
        const std::size_t download = name.rfind(".download-");
        return download != std::string::npos && name.substr(download + 10) != ours;
    };
    std::error_code ec;
    std::size_t removed = 0;
    for (fs::directory_iterator study(cacheFolder, ec), end; !ec && study != end; study.increment(ec)) {
        if (!study->is_directory(ec))
            continue;
        std::error_code inner;
        for (fs::directory_iterator file(study->path(), inner); !inner && file != end; file.increment(inner)) {
            if (abandoned(file->path().filename().string()) && file->is_regular_file(inner) &&
                fs::remove(file->path(), inner))
                ++removed;
        }
    }
    if (removed > 0)
        LogMessage("INFO: Removed %zu unfinished downloads of an earlier run", removed);
}

void LoadThread()
{
    const std::size_t workerCount = DownloadWorkerCount(boost::thread::hardware_concurrency());
    SetThreadName("LoadThread");
    ProgressWriter writer;
    std::thread writerThread([&writer] { writer.Run(); });
    boost::thread_group workers;
    try {
        for (std::size_t i = 0; i < workerCount; ++i)
            workers.create_thread([&writer] {
                try {
                    LoadImageThread(writer);
                } catch (const boost::thread_interrupted&) {
                }
            });
        if (!ViewerCacheFolder.empty())
            RemoveAbandonedDownloads(ViewerCacheFolder);
        // Images whose rows say they are there while the last shutdown stopped their rewrite.
        UncompressedCachePool().ResumeUnfinished();
        {
            std::lock_guard lock(DatabaseLock);
            Query query(*PrefetchDatabase);
            query.execute("update tarn_images set progress = 0 where progress != 100");
        }
        while (!boost::this_thread::interruption_requested()) {
            if (!PassIsPaused()) {
                const std::size_t limit = QueuedRowLimit(workerCount);
                if (QueuePendingImages(limit) < limit) {
                    LoadWake.WaitFor(ServiceSecond());
                } else {
                    WaitForLowQueue(limit);
                }
            } else {
                ImageQueue.Replace({}); // nothing new starts while paused
                // Paused passes keep their full second: the pause ends by itself after a number of them.
                InterruptibleSleep(ServiceSecond());
            }
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        LogCurrentException();
    }
    // A request to end that came outside an interruption point is still pending: the joins below must not
    // end this thread early, or the writer would be left running.
    boost::this_thread::disable_interruption noInterruption;
    workers.interrupt_all();
    workers.join_all();
    writer.Stop();
    writerThread.join();
    UncompressedCachePool().Stop();
    LogMessage("INFO: Manual Image Load Thread END");
}
