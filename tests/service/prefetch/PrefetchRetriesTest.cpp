/*
 * Checks the bookkeeping of failed prefetch URLs, with the time passed in so that nothing has to
 * sleep. Failed counts an attempt and starts a wait, Due tells whether the wait is over, and an
 * entry belongs to a row id together with its URL.
 */
#include "service/prefetch/PrefetchRetries.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Clock = CPrefetchRetries::Clock;

TEST(PrefetchRetries, WaitsDoubleAndTheLastAttemptGivesUp)
{
    CPrefetchRetries retries;
    Clock::time_point now{};
    const std::string url = "http://pacs/list.xml";
    EXPECT_TRUE(retries.Due(1, url, now));
    // Each failure is counted at the moment its wait has just ended.
    for (const auto wait : {10s, 20s, 40s, 80s, 160s}) {
        ASSERT_TRUE(retries.Failed(1, url, now));
        // One second before the end it is still too early; at the end itself the URL is due.
        EXPECT_FALSE(retries.Due(1, url, now + wait - 1s)) << wait.count();
        now += wait;
        EXPECT_TRUE(retries.Due(1, url, now)) << wait.count();
    }
    EXPECT_EQ(retries.Attempts(1, url), CPrefetchRetries::kMaxAttempts - 1);
    // The sixth failure answers false and drops the entry, so the count is back at 0 and the URL
    // due.
    EXPECT_FALSE(retries.Failed(1, url, now));
    EXPECT_EQ(retries.Attempts(1, url), 0);
    EXPECT_TRUE(retries.Due(1, url, now));
}

TEST(PrefetchRetries, UrlsAreCountedApartAndForgottenWhenDoneOrGone)
{
    CPrefetchRetries retries;
    const Clock::time_point now{};
    retries.Failed(1, "a", now);
    retries.Failed(1, "a", now);
    retries.Failed(2, "b", now);
    retries.Failed(3, "c", now);
    EXPECT_EQ(retries.Attempts(1, "a"), 2);
    EXPECT_EQ(retries.Attempts(2, "b"), 1);
    // A row id that now holds another URL starts afresh.
    EXPECT_EQ(retries.Attempts(1, "other"), 0);
    EXPECT_TRUE(retries.Due(1, "other", now));
    retries.Forget(2);
    EXPECT_TRUE(retries.Due(2, "b", now));
    // Row 1 stays with its count, row 3 is forgotten.
    retries.KeepOnly({1});
    EXPECT_EQ(retries.Attempts(1, "a"), 2);
    EXPECT_EQ(retries.Attempts(3, "c"), 0);
}
