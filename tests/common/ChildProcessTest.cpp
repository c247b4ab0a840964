#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(ChildProcess, TheChildEndsWithItsCheckAndNothingItThrowsLeavesIt)
{
    // A throw that left the child would run the rest of this program's tests there: this test would then also
    // report from the child, and its exit code would be the test framework's.
    const auto none = [] {};
    struct Case {
        std::string what;
        std::function<void()> limit;
        std::function<int()> check;
        int expected;
    };
    const std::vector<Case> cases{
        {"a check's result", none, [] { return 7; }, 7},
        {"a check that throws", none, []() -> int { throw std::runtime_error("check"); }, kChildThrew},
        {"a limit that throws", [] { throw std::runtime_error("limit"); }, [] { return 0; }, kChildThrew},
        {"a signal", none, []() -> int { std::raise(SIGKILL); return 0; }, 100 + SIGKILL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunInChild(c.limit, c.check), c.expected) << c.what;
}

} // namespace
