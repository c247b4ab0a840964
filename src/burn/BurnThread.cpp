#include "burn/BurnThread.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "service/ProcessState.h"
#include "service/queues/BurnQueue.h"

#include <boost/thread/thread.hpp>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A job starts working: whatever its predecessor's dialog waited for is over.
void SetBurnPause(bool burning)
{
    std::lock_guard lock(PauseLock);
    BurnPauseFlag = burning;
    BurnPauseWaiting = false;
}

// Removes a staging folder with everything in it; only a folder inside the cache is ever removed.
void RemoveStagingFolder(const std::string& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || !IsInsideFolder(folder, GetCachePath()))
        return;
    fs::remove_all(folder, ec);
    if (ec)
        LogMessage("ERROR: Exception: [Unable to remove %s: %s]", folder.c_str(), ec.message().c_str());
}

// Makes an empty staging folder for the next job: the fixed one, or one with the time appended when the old
// one could not be removed.
std::string PrepareStagingFolder()
{
    std::string folder = BurnStagingFolder();
    RemoveStagingFolder(folder);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder, ec)))
        folder += std::to_string(static_cast<long>(std::time(nullptr)));
    if (!CreateDirectoryTree(folder + "/", kOwnerOnlyFolderMode))
        TARN_THROW("Unable to create the staging folder " + folder);
    return folder;
}

// One job: the URL is taken off the queue first, so a job whose folder cannot be made is dropped (logged)
// instead of being tried again at once for ever.
void RunOneJob(IBurnJobRunner& runner)
{
    const std::string url = TCDBurnQueue.pop_front();
    std::string folder;
    try {
        folder = PrepareStagingFolder();
        runner.RunBurnJob(url, folder);
    } catch (const boost::thread_interrupted&) {
        RemoveStagingFolder(folder);
        throw;
    } catch (...) {
        LogCurrentException();
    }
    if (!folder.empty())
        RemoveStagingFolder(folder);
}

} // namespace

void SetBurnJobWaitsForUser(bool waiting)
{
    std::lock_guard lock(PauseLock);
    BurnPauseWaiting = waiting;
}

std::string BurnStagingFolder()
{
    return GetCachePath() + "prefetchlistener/cdburn";
}

void CDBurnThread(std::shared_ptr<IBurnJobRunner> runner)
{
    SetThreadName("CDBurnThread");
    try {
        while (!boost::this_thread::interruption_requested()) {
            bool burning = false;
            if (TCDBurnQueue.size() > 0) {
                SetBurnPause(true);
                if (runner)
                    RunOneJob(*runner);
                else
                    TCDBurnQueue.pop_front();
                burning = TCDBurnQueue.size() > 0;
            } else {
                for (int i = 0; i < 10 && TCDBurnQueue.empty(); ++i)
                    InterruptibleSleep(std::chrono::milliseconds(500));
            }
            SetBurnPause(burning);
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        LogCurrentException();
    }
    SetBurnPause(false);
    if (unsigned dropped = TCDBurnQueue.size())
        LogMessage("WARNING: %u queued burn jobs dropped at shutdown", dropped);
    LogMessage("INFO: CDBurnThread END");
}
