/*
 * Checks a locked queue of strings: what a pop gives when the queue is empty, in which order
 * elements and callbacks come, that threads popping at once share the elements out without
 * overlap, and that a waiting thread can be interrupted.
 */
#include "common/LockableContainer.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <gtest/gtest.h>
#include <list>
#include <set>
#include <string>
#include <thread>

using TextQueue = mervok::tarn::lockablecontainer_t<std::list<std::string>>;

TEST(LockableContainer, PopOnEmptyGivesDefaultAndRunsNoCallback)
{
    TextQueue queue;
    bool called = false;
    auto mark = [&](std::string&) { called = true; };
    EXPECT_EQ(queue.pop_front(mark, mark), "");
    EXPECT_EQ(queue.pop_back(mark, mark), "");
    EXPECT_FALSE(called);
    EXPECT_TRUE(queue.empty());
}

TEST(LockableContainer, OrderAndCallbacks)
{
    TextQueue queue;
    queue.push_back("b");
    queue.push_back("c");
    queue.push_front("a");
    std::vector<std::string> seen;
    auto under = [&](std::string& s) { seen.push_back("under " + s); };
    auto after = [&](std::string& s) {
        seen.push_back("after " + s);
        EXPECT_FALSE(queue.empty()) << "the container may be used again from the callback";
    };
    // The first argument runs last: "under" is called before "after", although it is passed
    // second.
    EXPECT_EQ(queue.pop_front(after, under), "a");
    EXPECT_EQ(queue.pop_back(), "c");
    EXPECT_EQ(queue.pop_front(), "b");
    EXPECT_EQ(seen, (std::vector<std::string>{"under a", "after a"}));
}

TEST(LockableContainer, ConcurrentPopsNeverReturnTheSameElement)
{
    TextQueue queue;
    // All elements are queued before the threads start and none is an empty string, so an empty
    // result can only mean that the queue is drained.
    for (int i = 0; i < 4000; ++i)
        queue.push_back(std::to_string(i));
    std::mutex seenLock;
    std::set<std::string> seen;
    std::atomic<int> duplicates = 0;
    std::vector<std::thread> takers;
    for (int t = 0; t < 4; ++t)
        takers.emplace_back([&] {
            for (std::string s = queue.pop_front(); !s.empty(); s = queue.pop_front()) {
                std::lock_guard lock(seenLock);
                if (!seen.insert(s).second)
                    ++duplicates;
            }
        });
    for (auto& t : takers)
        t.join();
    EXPECT_EQ(duplicates, 0);
    // With no duplicates, a full count also shows that no element was lost.
    EXPECT_EQ(seen.size(), 4000u);
}

TEST(LockableContainer, WaitIsAnInterruptionPoint)
{
    TextQueue queue;
    std::atomic<bool> interrupted = false;
    boost::thread waiter([&] {
        try {
            // A wait may return without an interruption, so the loop goes back to it until the
            // exception ends it.
            for (;;)
                queue.wait();
        } catch (const boost::thread_interrupted&) {
            interrupted = true;
        }
    });
    // The request may come before the thread reaches its wait; Boost keeps it pending until the
    // next interruption point.
    waiter.interrupt();
    // The time limit lets the test fail instead of hanging if the wait ignores the interruption.
    ASSERT_TRUE(waiter.try_join_for(boost::chrono::seconds(5)));
    EXPECT_TRUE(interrupted);
}
