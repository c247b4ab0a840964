/*
 * Runs the disc burn thread against a runner that notes down each job instead of burning it. A
 * test fills the process-wide TCDBurnQueue, starts CDBurnThread on a boost thread, polls the
 * runner, the queue or the pause flag until the work is through, and then interrupts and joins the
 * thread. The runner inspects the staging folder and the pause flags while its job is current,
 * because the thread is expected to remove the one and release the other afterwards.
 */
#include "burn/BurnThread.h"

#include "common/Paths.h"
#include "service/ProcessState.h"
#include "service/queues/BurnQueue.h"
#include "support/LogCapture.h"
#include "support/ProcessWideState.h"
#include "support/TempDir.h"

#include <boost/thread/thread.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>

namespace fs = std::filesystem;

namespace {

struct SeenJob {
    std::string url;
    std::string folder;
    bool folderWasEmptyFolder = false;
    bool downloadsPaused = false;
};

class RecordingRunner : public IBurnJobRunner {
public:
    void RunBurnJob(const std::string& url, const std::string& folder) override
    {
        SeenJob job{url, folder};
        std::error_code ec;
        // Looked at before the runner writes its own file, so it shows the folder as the thread
        // handed it over.
        job.folderWasEmptyFolder = fs::is_directory(folder) && fs::is_empty(folder, ec);
        {
            std::lock_guard lock(PauseLock);
            job.downloadsPaused = BurnPauseFlag && !PauseFlag;
        }
        // Leaves a file behind on purpose: the next job finds an empty folder only if the thread
        // cleared this one in between.
        std::ofstream(folder + "/written") << "x";
        {
            // The job is recorded before it can throw or block, so WaitForJobs counts jobs that
            // have begun, not jobs that have ended.
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(job);
        }
        if (url == "throw")
            throw std::runtime_error("job failed");
        // Boost's sleep is an interruption point, so an interrupt ends this wait early. Stop()
        // allows only 3 seconds for the join.
        if (url == "block")
            boost::this_thread::sleep_for(boost::chrono::seconds(60));
    }
    std::vector<SeenJob> Jobs()
    {
        std::lock_guard lock(m_mutex);
        return m_jobs;
    }
    bool WaitForJobs(std::size_t count)
    {
        // Up to 500 rounds of 10 ms, so a job that never comes fails the test after about 5
        // seconds instead of hanging it.
        for (int i = 0; i < 500 && Jobs().size() < count; ++i)
            boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
        return Jobs().size() >= count;
    }

private:
    std::mutex m_mutex;
    std::vector<SeenJob> m_jobs;
};

class CDBurnThreadTest : public ::testing::Test {
protected:
    void SetUp() override { StartProcessLog(); }
    // Ends the thread also when a failed ASSERT left the test early. After a Stop() that joined,
    // the thread is no longer joinable and this does nothing.
    void TearDown() override { Stop(); }
    void Start()
    {
        burner = boost::thread([this] { CDBurnThread(runner); });
    }
    bool Stop()
    {
        if (!burner.joinable())
            return true;
        burner.interrupt();
        return burner.try_join_for(boost::chrono::seconds(3));
    }
    static bool BurnPaused()
    {
        std::lock_guard lock(PauseLock);
        return BurnPauseFlag;
    }

    ProcessWideStateReset reset;
    TempDir root;
    ScopedEnv env{"TARN_INSTALL_ROOT", root.Path().string()};
    std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
    boost::thread burner;
};

} // namespace

TEST_F(CDBurnThreadTest, RunsQueuedJobsInOrderEachInAFreshStagingFolderWithDownloadsPaused)
{
    CreateDirectoryTree(BurnStagingFolder() + "/");
    std::ofstream(BurnStagingFolder() + "/leftover") << "x";
    TCDBurnQueue.push_back("http://h/1.xml");
    TCDBurnQueue.push_back("throw");
    TCDBurnQueue.push_back("http://h/3.xml");
    Start();
    ASSERT_TRUE(runner->WaitForJobs(3));
    // The third job is recorded while it still runs, so the removal of its folder and the release
    // of the pause get up to 2 seconds more.
    for (int i = 0; i < 200 && (BurnPaused() || fs::exists(BurnStagingFolder())); ++i)
        boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    ASSERT_TRUE(Stop());

    const std::vector<SeenJob> jobs = runner->Jobs();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].url, "http://h/1.xml");
    EXPECT_EQ(jobs[1].url, "throw");
    EXPECT_EQ(jobs[2].url, "http://h/3.xml");
    for (const SeenJob& job : jobs) {
        EXPECT_EQ(job.folder, BurnStagingFolder()) << job.url;
        EXPECT_TRUE(job.folderWasEmptyFolder) << job.url << ": the staging folder is made anew and empty";
        EXPECT_TRUE(job.downloadsPaused) << job.url;
    }
    EXPECT_FALSE(fs::exists(BurnStagingFolder())) << "removed after the last job";
    EXPECT_FALSE(BurnPaused()) << "released once no job is queued, also after a job that threw";
}

TEST_F(CDBurnThreadTest, APathThatCannotBeRemovedGivesAFolderWithTheTimeAppended)
{
    // A file where the staging folder belongs is not a folder: it is not removed, so the job needs another name.
    CreateDirectoryTree(BurnStagingFolder());
    std::ofstream(BurnStagingFolder()) << "in the way";
    TCDBurnQueue.push_back("http://h/1.xml");
    Start();
    ASSERT_TRUE(runner->WaitForJobs(1));
    ASSERT_TRUE(Stop());

    const std::string folder = runner->Jobs()[0].folder;
    ASSERT_GT(folder.size(), BurnStagingFolder().size());
    EXPECT_EQ(folder.substr(0, BurnStagingFolder().size()), BurnStagingFolder());
    const std::string suffix = folder.substr(BurnStagingFolder().size());
    EXPECT_EQ(suffix.find_first_not_of("0123456789"), std::string::npos) << folder;
    // The suffix is read as seconds since the epoch and may differ from now by up to a minute.
    EXPECT_NEAR(std::stol(suffix), static_cast<long>(std::time(nullptr)), 60);
    EXPECT_TRUE(runner->Jobs()[0].folderWasEmptyFolder);
    EXPECT_FALSE(fs::exists(folder)) << "the time-named folder is removed after the job as well";
    EXPECT_TRUE(fs::is_regular_file(BurnStagingFolder())) << "what was in the way is left alone";
}

TEST_F(CDBurnThreadTest, AJobWhoseFolderCannotBeMadeIsDroppedWithoutRetryingAtOnce)
{
    // The staging folder's parent is a file: no folder can be made below it.
    CreateDirectoryTree(GetCachePath());
    std::ofstream(GetCachePath() + "prefetchlistener") << "in the way";
    LogCapture log;
    TCDBurnQueue.push_back("http://h/1.xml");
    Start();
    for (int i = 0; i < 300 && (TCDBurnQueue.size() > 0 || BurnPaused()); ++i)
        boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    // Gives a thread that had put the job back the time to try again, which would raise the log
    // count checked below above 1.
    boost::this_thread::sleep_for(boost::chrono::milliseconds(300));
    ASSERT_TRUE(Stop());

    EXPECT_TRUE(runner->Jobs().empty());
    EXPECT_EQ(TCDBurnQueue.size(), 0u);
    EXPECT_EQ(log.Count("Unable to create the staging folder"), 1);
    EXPECT_FALSE(BurnPaused());
}

TEST_F(CDBurnThreadTest, InterruptedWhileIdleEndsWithinAWaitPeriod)
{
    LogCapture log;
    Start();
    boost::this_thread::sleep_for(boost::chrono::milliseconds(100));
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    const std::string text = log.Text();
    ASSERT_NE(text.find("INFO: CDBurnThread END"), std::string::npos);
    // The first newline after the END text must be the last character of the log, so nothing was
    // logged later.
    EXPECT_EQ(text.find('\n', text.find("INFO: CDBurnThread END")) + 1, text.size()) << "the last line";
}

TEST_F(CDBurnThreadTest, InterruptedDuringAJobEndsAndRemovesItsFolder)
{
    TCDBurnQueue.push_back("block");
    // Stays queued while the first job blocks, and is the one job that the warning counts as
    // dropped.
    TCDBurnQueue.push_back("http://h/never.xml");
    LogCapture log;
    Start();
    ASSERT_TRUE(runner->WaitForJobs(1));
    ASSERT_TRUE(Stop());
    EXPECT_EQ(runner->Jobs().size(), 1u);
    EXPECT_FALSE(fs::exists(BurnStagingFolder()));
    EXPECT_FALSE(BurnPaused());
    EXPECT_EQ(log.Count("WARNING: 1 queued burn jobs dropped at shutdown"), 1);
    EXPECT_EQ(log.Count("INFO: CDBurnThread END"), 1);
}
