#include "common/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs the call in a fresh process that has not started the log, whatever this one has started, and reports on
// standard error whether the log was started there, what the call gave and what reached standard output.
void ReportBeforeInit(int (*call)())
{
    const bool started = CTarnLogFile::Instance().IsStarted();
    testing::internal::CaptureStdout();
    const int result = call();
    const std::string out = testing::internal::GetCapturedStdout();
    std::fprintf(stderr, "started=%d result=%d out=[%s]", started ? 1 : 0, result, out.c_str());
    std::exit(0);
}

} // namespace

TEST(LogBeforeInit, MessageWritesNothingAndGivesZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child runs this program afresh, not a fork of it
    EXPECT_EXIT(ReportBeforeInit([] { return LogMessage("INFO: nothing %d", 1); }), testing::ExitedWithCode(0),
                "started=0 result=0 out=\\[\\]");
}

TEST(LogBeforeInit, TextReachesStandardOutputOnly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReportBeforeInit([] { return LogText("early %s"); }), testing::ExitedWithCode(0),
                "started=0 result=1 out=\\[\\[[0-9a-f]+ @ [^]]+\\]: early %s\n\\]");
}
