#include "burn/BurnThread.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "service/ProcessState.h"
#include "service/queues/BurnQueue.h"

#include <boost/thread/thread.hpp>
#include <filesystem>

namespace {

// Sets the burn thread's download pause for the time a job runs, and clears it on every way out.
class BurnPauseHold {
public:
    BurnPauseHold() { Set(true); }
    ~BurnPauseHold() { Set(false); }
    BurnPauseHold(const BurnPauseHold&) = delete;
    BurnPauseHold& operator=(const BurnPauseHold&) = delete;

private:
    static void Set(bool value)
    {
        std::lock_guard lock(PauseLock);
        BurnPauseFlag = value;
    }
};

void RecreateStagingFolder()
{
    const std::string folder = BurnStagingFolder();
    std::error_code ec;
    if (IsInsideFolder(folder, GetCachePath()))
        std::filesystem::remove_all(folder, ec);
    CreateDirectoryTree(folder, 0700);
}

} // namespace

std::string BurnStagingFolder()
{
    return GetCachePath() + "prefetchlistener/cdburn/";
}

void CDBurnThread(std::shared_ptr<IBurnJobRunner> runner)
{
    SetThreadName("CDBurnThread");
    while (!boost::this_thread::interruption_requested()) {
        try {
            if (TCDBurnQueue.size() > 0) {
                BurnPauseHold pause;
                RecreateStagingFolder();
                const std::string url = TCDBurnQueue.pop_front();
                if (runner)
                    runner->RunBurnJob(url);
                continue;
            }
            for (int i = 0; i < 10 && TCDBurnQueue.empty(); ++i)
                InterruptibleSleep(std::chrono::milliseconds(500));
        } catch (const boost::thread_interrupted&) {
            break;
        } catch (...) {
            LogCurrentException();
        }
    }
    if (unsigned dropped = TCDBurnQueue.size())
        LogMessage("WARNING: %u queued burn jobs dropped at shutdown", dropped);
    LogMessage("INFO: CDBurnThread END");
}
