#include "service/queues/BurnQueue.h"
#include "service/queues/ScanList.h"

#include <boost/thread/thread.hpp>
#include <gtest/gtest.h>

TEST(ScanImageThread, DrainsRequestsAndEndsPromptlyWhenInterrupted)
{
    ScanRequestList.Append({"a", false});
    ScanRequestList.Append({"b", true});
    boost::thread scanner(&ScanImageThread);
    for (int i = 0; i < 100 && !ScanRequestList.Empty(); ++i)
        boost::this_thread::sleep_for(boost::chrono::milliseconds(20));
    EXPECT_TRUE(ScanRequestList.Empty());
    scanner.interrupt();
    EXPECT_TRUE(scanner.try_join_for(boost::chrono::milliseconds(1500)));
}

TEST(BurnQueue, EmptyQueueGivesEmptyText)
{
    EXPECT_EQ(TCDBurnQueue.pop_front(), "");
    EXPECT_EQ(TCDBurnQueue.size(), 0u);
}
