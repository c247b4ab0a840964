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

// Starts a caller that waits for a slot of the server until it is handed one; gives its thread.
std::thread WaitingCaller(HostConnectionLimit& limit, const std::string& key, std::atomic<bool>& served)
{
    std::thread caller([&limit, key, &served] { served = limit.Acquire(key).has_value(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // time to queue behind the held slots
    return caller;
}

TEST(HostConnectionLimitTest, TheNewestSlowSlotGivesWayOnlyWhenAllAreSlowAndACallerWaits)
{
    struct Case {
        const char* name;
        int slow; // of the three slots held, the first ones handed out
        bool waiter;
        int giving; // the slot told to give way, -1 for none
    } cases[] = {
        {"all slow, a caller waits", 3, true, 2},
        {"all slow, nobody waits", 3, false, -1},
        {"one slot moves, a caller waits", 2, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostConnectionLimit limit(3);
        std::vector<HostConnectionLimit::Slot> slots;
        for (int i = 0; i < 3; ++i)
            slots.push_back(*limit.Acquire("a:80"));
        // Marked newest first: which slot counts as newest goes by when it was handed out.
        for (int i = c.slow - 1; i >= 0; --i)
            slots[i].SetSlow(true);
        EXPECT_EQ(limit.Slow("a:80"), c.slow);
        std::atomic<bool> served{false};
        std::thread waiter;
        if (c.waiter)
            waiter = WaitingCaller(limit, "a:80", served);
        int giving = -1, told = 0;
        for (int round = 0; round < 2; ++round) // asked twice: still only one gives way
            for (int i = 0; i < 3; ++i)
                if (slots[i].MustGiveWay()) {
                    giving = i;
                    ++told;
                }
        EXPECT_EQ(giving, c.giving);
        EXPECT_EQ(told, c.giving < 0 ? 0 : 1);
        EXPECT_EQ(limit.Slow("a:80"), c.slow - told);
        EXPECT_FALSE(served.load());
        slots.clear();
        if (waiter.joinable())
            waiter.join();
        EXPECT_EQ(served.load(), c.waiter);
        EXPECT_EQ(limit.InUse("a:80"), 0);
        EXPECT_EQ(limit.Slow("a:80"), 0);
    }
}

TEST(HostConnectionLimitTest, ASlotThatSpeedsUpOrGoesNoLongerCountsAsSlow)
{
    HostConnectionLimit limit(2);
    auto first = limit.Acquire("a:80");
    auto second = limit.Acquire("a:80");
    first->SetSlow(true);
    second->SetSlow(true);
    second->SetSlow(true); // told again: still one slot
    EXPECT_EQ(limit.Slow("a:80"), 2);
    second->SetSlow(false);
    EXPECT_EQ(limit.Slow("a:80"), 1);
    std::atomic<bool> served{false};
    std::thread waiter = WaitingCaller(limit, "a:80", served);
    EXPECT_FALSE(first->MustGiveWay()); // the other slot moves: it will come free
    second.reset();
    waiter.join();
    EXPECT_TRUE(served.load());
    first->SetSlow(true);
    EXPECT_EQ(limit.Slow("a:80"), 1);
    first.reset(); // a slow slot given back takes its mark with it
    EXPECT_EQ(limit.Slow("a:80"), 0);
    EXPECT_EQ(limit.InUse("a:80"), 0);
}

// Callers queue one after the other on a server of one slot held by the test; each notes its name and whether its
// slot started as slow once it is served. Gives the notes in the order the callers were served.
std::string ServedOrder(const std::vector<std::pair<char, bool>>& callers) // name, gave way
{
    HostConnectionLimit limit(1);
    auto held = limit.Acquire("a:80");
    std::mutex orderMutex;
    std::string order;
    std::vector<std::thread> threads;
    for (const auto& [name, gaveWay] : callers) {
        threads.emplace_back([&, name, gaveWay] {
            auto slot = limit.Acquire("a:80", gaveWay);
            std::lock_guard lock(orderMutex);
            order += slot ? std::string(1, name) + (slot->IsSlow() ? "s " : " ") : "- ";
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    held.reset();
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(limit.InUse("a:80"), 0);
    EXPECT_EQ(limit.Slow("a:80"), 0);
    return order;
}

TEST(HostConnectionLimitTest, CallersThatGaveWayAreServedAfterTheOthersAndStartSlow)
{
    // A gave way: it is served after C and D, which came later, and its slot starts as slow.
    EXPECT_EQ(ServedOrder({{'A', true}, {'C', false}, {'D', false}}), "C D As ");
    // Only one caller that gave way waits per slot: B waits as any other caller would, and starts as one.
    EXPECT_EQ(ServedOrder({{'A', true}, {'B', true}, {'C', false}}), "B C As ");
}

TEST(HostConnectionLimitTest, AServedCallerThatGaveWayGivesWayAgainOnlyToOneThatDidNot)
{
    HostConnectionLimit limit(1);
    auto slot = limit.Acquire("a:80", true);
    ASSERT_TRUE(slot && slot->IsSlow());
    std::atomic<bool> gaveWayServed{false}, freshServed{false};
    std::thread gaveWay([&] { gaveWayServed = limit.Acquire("a:80", true).has_value(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(slot->MustGiveWay()); // two that gave way would only hand the slot back and forth
    std::thread fresh = WaitingCaller(limit, "a:80", freshServed);
    EXPECT_TRUE(slot->MustGiveWay());
    slot.reset();
    fresh.join();
    gaveWay.join();
    EXPECT_TRUE(freshServed && gaveWayServed);
    EXPECT_EQ(limit.Slow("a:80"), 0);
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
