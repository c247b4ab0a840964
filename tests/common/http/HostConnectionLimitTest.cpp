#include "common/http/HostConnectionLimit.h"

#include "common/http/CurlTransfer.h"

#include <boost/thread/thread.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    // The caller that gave up is no longer in line: the freed slot stays free for the next one.
    held.reset();
    EXPECT_EQ(limit.InUse("a:80"), 0);
    EXPECT_TRUE(limit.Acquire("a:80").has_value());
}

TEST(HostConnectionLimitTest, AFreedSlotGoesToTheLongestWaitingCaller)
{
    HostConnectionLimit limit(1);
    auto held = limit.Acquire("a:80");
    std::mutex orderMutex;
    std::string order;
    auto waiter = [&](char name) {
        return std::thread([&, name] {
            auto slot = limit.Acquire("a:80");
            std::lock_guard lock(orderMutex);
            order += slot ? name : '-';
        });
    };
    std::thread first = waiter('A');
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread second = waiter('B');
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread third = waiter('C');
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    held.reset();
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(order, "ABC");
    EXPECT_EQ(limit.InUse("a:80"), 0);
}

// Callers come and go while others are asked to end at any moment, among them ones that were just handed a slot:
// no slot may be lost or counted twice.
TEST(HostConnectionLimitTest, SlotsSurviveWaitersThatAreAskedToEnd)
{
    HostConnectionLimit limit(2);
    std::atomic<int> holders{0};
    std::atomic<int> mostHolders{0};
    std::vector<boost::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            try {
                while (!boost::this_thread::interruption_requested()) {
                    auto slot = limit.Acquire("a:80");
                    if (!slot)
                        return;
                    const int now = ++holders;
                    int most = mostHolders.load();
                    while (now > most && !mostHolders.compare_exchange_weak(most, now)) {
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(200)); // no interruption point
                    --holders;
                }
            } catch (const boost::thread_interrupted&) {
            }
        });
    for (auto& thread : threads) {
        boost::this_thread::sleep_for(boost::chrono::milliseconds(20));
        thread.interrupt();
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_LE(mostHolders.load(), 2);
    EXPECT_EQ(limit.InUse("a:80"), 0);
    auto first = limit.Acquire("a:80");
    auto second = limit.Acquire("a:80");
    EXPECT_TRUE(first && second);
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
