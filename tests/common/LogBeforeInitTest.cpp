#include "common/Log.h"

#include <gtest/gtest.h>

// Runs in its own process (gtest_discover_tests runs each test alone), so the log is not started here
// unless another test in the same process did it first.
TEST(LogBeforeInit, MessageWritesNothingAndGivesZero)
{
    if (CTarnLogFile::Instance().IsStarted())
        GTEST_SKIP() << "log already started in this process";
    testing::internal::CaptureStdout();
    EXPECT_EQ(LogMessage("INFO: nothing %d", 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(LogBeforeInit, TextReachesStandardOutputOnly)
{
    if (CTarnLogFile::Instance().IsStarted())
        GTEST_SKIP() << "log already started in this process";
    testing::internal::CaptureStdout();
    EXPECT_EQ(LogText("early %s"), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.ends_with("]: early %s\n")) << out;
}
