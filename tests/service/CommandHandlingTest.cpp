#include "service/pipe/CommThread.h"

#include "service/ProcessState.h"
#include "service/queues/BurnQueue.h"
#include "service/queues/ScanList.h"
#include "support/ProcessWideState.h"

#include <gtest/gtest.h>

namespace {

std::string Handle(const std::string& message, bool* quitOut = nullptr, PipeCommandTargets targets = {})
{
    bool quit = false;
    std::string reply = HandlePipeMessage(message, targets, quit);
    if (quitOut)
        *quitOut = quit;
    return reply;
}

class CommandHandlingTest : public ::testing::Test {
protected:
    ProcessWideStateReset m_reset;
};

} // namespace

TEST_F(CommandHandlingTest, RepliesOfTestAndInvalidCommands)
{
    EXPECT_EQ(Handle("test"), "Hello");
    EXPECT_EQ(Handle("TEST"), std::string("invalid command", 16));
    EXPECT_EQ(Handle("frobnicate"), std::string("invalid command", 16));
    EXPECT_EQ(Handle("cdburn http://h/j\n"), std::string("invalid command", 16));
    EXPECT_EQ(Handle(""), std::string("invalid command", 16));
}

TEST_F(CommandHandlingTest, PauseAndResume)
{
    Handle("pause");
    EXPECT_TRUE(PauseFlag);
    Handle("resume");
    EXPECT_FALSE(PauseFlag);
}

TEST_F(CommandHandlingTest, BurnJobsQueueInOrderEvenWhenEmpty)
{
    Handle("cdburn http://h/a.xml");
    Handle("tarnpl://cdburn:https@h.example/job?a=1");
    Handle("CDBURN http://h/c.xml");
    ASSERT_EQ(TCDBurnQueue.size(), 3u);
    EXPECT_EQ(TCDBurnQueue.pop_front(), "http://h/a.xml");
    EXPECT_EQ(TCDBurnQueue.pop_front(), "https://h.example:443/job?a=1");
    EXPECT_EQ(TCDBurnQueue.pop_front(), "http://h/c.xml");
    Handle("cdburn");
    EXPECT_EQ(TCDBurnQueue.size(), 1u);
}

TEST_F(CommandHandlingTest, ScanRequestsCarryTheirKind)
{
    Handle("scan abc");
    Handle("scanquick def");
    ASSERT_EQ(ScanRequestList.Size(), 2u);
    ScanRequest first = ScanRequestList.PopScanRequest();
    ScanRequest second = ScanRequestList.PopScanRequest();
    EXPECT_EQ(first.argument, "abc");
    EXPECT_FALSE(first.quick);
    EXPECT_EQ(second.argument, "def");
    EXPECT_TRUE(second.quick);
}

TEST_F(CommandHandlingTest, QuitAndInterfaceReachTheirTargets)
{
    bool quit = false;
    int shown = 0;
    PipeCommandTargets targets{{}, [&] { ++shown; }};
    EXPECT_EQ(Handle("interface", &quit, targets), "");
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(quit);
    Handle("Quit now", &quit);
    EXPECT_TRUE(quit);
    Handle("QUIT", &quit);
    EXPECT_FALSE(quit) << "a single token keeps its case and is no command";
}

TEST_F(CommandHandlingTest, StartedForCommandIsClearedByLaterCommandsButNotByBurnJobs)
{
    StartedForCommand = true;
    Handle("cdburn http://h/j.xml");
    EXPECT_TRUE(StartedForCommand);
    EXPECT_THROW(Handle("tarnpl://h/p"), std::exception);
    EXPECT_TRUE(StartedForCommand) << "a failed message leaves the flag as it was";
    Handle("test");
    EXPECT_FALSE(StartedForCommand);
}
