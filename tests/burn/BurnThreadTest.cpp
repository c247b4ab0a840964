#include "burn/BurnThread.h"

#include "common/Paths.h"
#include "service/ProcessState.h"
#include "service/queues/BurnQueue.h"
#include "support/ProcessWideState.h"
#include "support/TempDir.h"

#include <boost/thread/thread.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>

namespace {

class RecordingRunner : public IBurnJobRunner {
public:
    void RunBurnJob(const std::string& url) override
    {
        {
            std::lock_guard lock(PauseLock);
            pausedWhileRunning = pausedWhileRunning && BurnPauseFlag && !PauseFlag;
        }
        stagingExisted = stagingExisted && DirectoryExists(BurnStagingFolder());
        std::lock_guard lock(m_mutex);
        urls.push_back(url);
        if (url == "throw")
            throw std::runtime_error("job failed");
    }
    std::vector<std::string> Urls()
    {
        std::lock_guard lock(m_mutex);
        return urls;
    }
    bool pausedWhileRunning = true;
    bool stagingExisted = true;

private:
    std::mutex m_mutex;
    std::vector<std::string> urls;
};

} // namespace

TEST(CDBurnThread, RunsJobsInOrderPausingDownloadsOnlyWhileBurning)
{
    ProcessWideStateReset reset;
    TempDir root;
    ScopedEnv env("TARN_INSTALL_ROOT", root.Path().string());
    CreateDirectoryTree(BurnStagingFolder());
    std::ofstream(BurnStagingFolder() + "leftover") << "x";

    auto runner = std::make_shared<RecordingRunner>();
    TCDBurnQueue.push_back("http://h/1.xml");
    TCDBurnQueue.push_back("throw");
    TCDBurnQueue.push_back("http://h/3.xml");
    boost::thread burner([runner] { CDBurnThread(runner); });
    for (int i = 0; i < 200 && runner->Urls().size() < 3; ++i)
        boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    burner.interrupt();
    ASSERT_TRUE(burner.try_join_for(boost::chrono::seconds(2)));

    EXPECT_EQ(runner->Urls(), (std::vector<std::string>{"http://h/1.xml", "throw", "http://h/3.xml"}));
    EXPECT_TRUE(runner->pausedWhileRunning);
    EXPECT_TRUE(runner->stagingExisted);
    EXPECT_FALSE(std::filesystem::exists(BurnStagingFolder() + "leftover")) << "the staging folder is made anew";
    std::lock_guard lock(PauseLock);
    EXPECT_FALSE(BurnPauseFlag) << "cleared also after a job that threw";
}
