#include "common/http/HostConnectionLimit.h"

#include "common/http/CurlTransfer.h"

#include <boost/thread/thread.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(HostConnectionLimitTest, ACallerWaitsForAFreeSlotOfItsServer)
{
    HostConnectionLimit limit(2);
    auto first = limit.Acquire("a:80");
    auto second = limit.Acquire("a:80");
    auto other = limit.Acquire("b:80"); // another server has its own slots
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(limit.InUse("a:80"), 2);

    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        auto third = limit.Acquire("a:80");
        acquired = third.has_value();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(acquired.load());
    first.reset();
    waiter.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_EQ(limit.InUse("a:80"), 1);
}

TEST(HostConnectionLimitTest, AnInterruptedWaiterGivesUp)
{
    HostConnectionLimit limit(1);
    auto held = limit.Acquire("a:80");
    bool gotSlot = true;
    boost::thread waiter([&] { gotSlot = limit.Acquire("a:80").has_value(); });
    boost::this_thread::sleep_for(boost::chrono::milliseconds(100));
    waiter.interrupt();
    waiter.join();
    EXPECT_FALSE(gotSlot);
    EXPECT_EQ(limit.InUse("a:80"), 1);
}

TEST(HostConnectionLimitTest, ServersAreKeyedByHostAndEffectivePort)
{
    struct Case {
        const char* host;
        int port;
        bool secure;
        const char* key;
    } cases[] = {
        {"PACS.example", 0, false, "pacs.example:80"},
        {"pacs.example", 0, true, "pacs.example:443"},
        {"pacs.example", 8443, true, "pacs.example:8443"},
        {"pacs.example", 8080, false, "pacs.example:8080"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(http_detail::ServerKey(c.host, c.port, c.secure), c.key) << c.host << " " << c.port;
}

} // namespace
