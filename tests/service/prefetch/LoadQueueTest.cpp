/*
 * Checks how images are chosen for download and how the passes that choose them are paced. The
 * queue tests put rows into tarn_images, let QueuePendingImages pick from them, and pop ImageQueue
 * until it hands out an entry with id 0. The pause tests set flags and count how many calls of
 * PassIsPaused in a row say yes. The queue, the set of ids in work and the pause flags are shared
 * by the whole process, so the tests begin with a fixture or a reset and change flags and ids
 * under the lock that belongs to them.
 */
#include "service/load/ImageQueue.h"
#include "service/load/LoadThread.h"

#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"
#include "service/status/StudyFixture.h"
#include "support/ProcessWideState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

TEST(DownloadWorkers, AtLeastSixteenOtherwiseOneMoreThanTheHardware)
{
    // 15 and 16 are the two sides of the limit: 15 + 1 is still 16, and 16 is the first value to
    // give more, 17. The 0 is what the standard library reports when it cannot tell the number of
    // hardware threads.
    const std::pair<unsigned, std::size_t> cases[] = {{0, 16}, {4, 16}, {15, 16}, {16, 17}, {32, 33}};
    for (const auto& [hardware, workers] : cases)
        EXPECT_EQ(DownloadWorkerCount(hardware), workers) << hardware;
}

TEST(QueuePendingImages, BestRowsFirstWithoutRowsInWorkDoneGivenUpOrWithoutUrl)
{
    StudyFixture fixture;
    {
        Query query(*PrefetchDatabase);
        // Three rows qualify. Progress -24 is still picked while -25 counts as given up, so these
        // two rows pin the limit. The other rows fall out for being done (100), taken (1), without
        // a URL, or in work.
        const std::tuple<const char*, int, int, const char*> rows[] = {{"old", 0, 0, "http://h/old"},
                                                                       {"failed", -24, 0, "http://h/failed"},
                                                                       {"stat", 0, 1, "http://h/stat"},
                                                                       {"done", 100, 1, "http://h/done"},
                                                                       {"given-up", -25, 1, "http://h/g"},
                                                                       {"taken", 1, 1, "http://h/t"},
                                                                       {"no-url", 0, 1, ""},
                                                                       {"in-work", 0, 1, "http://h/w"}};
        for (const auto& [uid, progress, priority, url] : rows)
            ASSERT_TRUE(
                query.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                              "values(?,'s','st','d','p','n',?,'',CURRENT_TIMESTAMP,?,?)",
                              {std::string(uid), std::string(url), std::int64_t{progress}, std::int64_t{priority}}));
    }
    // The id of the "in-work" row, the eighth one inserted. Its columns alone would let it be
    // picked next to "stat", so a row added before it in the list must move this number too.
    const std::int32_t inWork = 8;
    {
        std::lock_guard lock(InWorkLock);
        InWorkIds.insert(inWork);
    }
    QueuePendingImages(100);
    std::vector<std::string> order;
    // An empty queue answers with an entry whose id is 0, which ends the loop.
    for (image_info_t entry = ImageQueue.pop_front(); entry.id != 0; entry = ImageQueue.pop_front())
        order.push_back(entry.image->sopUid);
    // Priority outranks age: "stat" was inserted third and still comes first. Among the rows of
    // priority 0 the untried "old" goes before "failed" at -24.
    EXPECT_EQ(order, (std::vector<std::string>{"stat", "old", "failed"}));

    // Each pass picks again: a bounded pass takes only the best rows.
    QueuePendingImages(1);
    EXPECT_EQ(ImageQueue.pop_front().image->sopUid, "stat");
    EXPECT_TRUE(ImageQueue.empty());
}

TEST(PassIsPaused, TheBurnPauseHoldsForAsLongAsItLasts)
{
    ProcessWideStateReset reset;
    {
        std::lock_guard lock(PauseLock);
        BurnPauseFlag = true;
    }
    // 1000 passes lie far beyond the 180 after which the pause of a waiting dialog ends.
    for (int pass = 0; pass < 1000; ++pass)
        ASSERT_TRUE(PassIsPaused()) << pass;
    {
        std::lock_guard lock(PauseLock);
        BurnPauseFlag = false;
    }
    EXPECT_FALSE(PassIsPaused());
}

// A burn job whose dialog waits for its user holds the downloads back no longer than a user's pause would; once
// the job works again its pause holds until it ends, and the next wait counts from the start.
TEST(PassIsPaused, TheBurnPauseOfAWaitingDialogEndsByItselfAfter180Passes)
{
    ProcessWideStateReset reset;
    const auto burn = [](bool burning, bool waiting) {
        // Both flags change under one hold of the lock, so code that takes it cannot see a new
        // burning state with an old waiting state.
        std::lock_guard lock(PauseLock);
        BurnPauseFlag = burning;
        BurnPauseWaiting = waiting;
    };
    const auto pausedPasses = [] {
        int passes = 0;
        // The limit of 1000 turns a pause without end into a failed comparison instead of a test
        // that hangs. The call that answers false ends the loop and is not counted.
        while (PassIsPaused() && passes < 1000)
            ++passes;
        return passes;
    };
    burn(true, true);
    // Passes 1 to 180 are held back and the 181st is let through. The check after it is one more
    // pass and must not start a new pause.
    EXPECT_EQ(pausedPasses(), 180);
    EXPECT_FALSE(PassIsPaused()) << "the wait's pause stays over while the dialog still waits";
    // The job works again, so its pause has no limit now. This phase also ends the old wait, which
    // is why the next one gets its full 180 passes.
    burn(true, false);
    for (int pass = 0; pass < 1000; ++pass)
        ASSERT_TRUE(PassIsPaused()) << pass;
    burn(true, true);
    EXPECT_EQ(pausedPasses(), 180);
    burn(false, false);
    EXPECT_FALSE(PassIsPaused());
}

TEST(PassIsPaused, TheUserPauseEndsByItselfAfter180PassesAndAResumeStartsTheCountAgain)
{
    ProcessWideStateReset reset;
    auto pausedPasses = [] {
        int passes = 0;
        while (PassIsPaused() && passes < 1000)
            ++passes;
        return passes;
    };
    auto pause = [](bool on) {
        std::lock_guard lock(PauseLock);
        PauseFlag = on;
    };
    pause(true);
    // One pass more than for a waiting dialog. PassIsPaused clears PauseFlag itself when the time
    // is up, so nobody has to resume.
    EXPECT_EQ(pausedPasses(), 181);
    EXPECT_FALSE(PauseFlag);

    pause(true);
    // These passes use up part of the pause. If the resume did not restart the count, the second
    // pause would last 181 - 100 = 81 passes instead of 181.
    for (int pass = 0; pass < 100; ++pass)
        PassIsPaused();
    pause(false); // resume
    EXPECT_FALSE(PassIsPaused());
    pause(true);
    EXPECT_EQ(pausedPasses(), 181);
}

TEST(QueuePendingImages, EachImageKeepsItsOwnStudyAndSeries)
{
    StudyFixture fixture;
    // Rows of one series come together, but a series UID may recur under another study.
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"a1", "A", "1"}, {"a2", "A", "1"}, {"b1", "B", "1"}, {"b2", "B", "2"}, {"b3", "B", "2"}, {"a3", "A", "2"}};
    {
        Query query(*PrefetchDatabase);
        for (const auto& [uid, study, series] : rows)
            ASSERT_TRUE(
                query.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                              "values(?,?,?,'d','p','n','http://h/i','',CURRENT_TIMESTAMP,0,0)",
                              {std::string(uid), std::string(series), std::string(study)}));
    }
    QueuePendingImages(100);
    std::map<std::string, std::pair<std::string, std::string>> placed;
    // The place of an image is read through its parents, first series, then study. Image "a3" is
    // the hard case: its series "2" was last seen under study B, so a series found again by its
    // UID alone would put it there instead of under A.
    for (image_info_t entry = ImageQueue.pop_front(); entry.id != 0; entry = ImageQueue.pop_front())
        placed[entry.image->sopUid] = {entry.image->parent->parent->studyUid, entry.image->parent->seriesUid};
    // Has to hold before the loop below, because placed[uid] would quietly add an empty pair for a
    // missing image.
    ASSERT_EQ(placed.size(), std::size(rows));
    for (const auto& [uid, study, series] : rows)
        EXPECT_EQ(placed[uid], std::make_pair(std::string(study), std::string(series))) << uid;
}

TEST(WaitForLowQueue, WaitsOnePollEvenWhenTheQueueIsLowAlready)
{
    // The queue stays low while the rows a pass picked are all in work: the next pass must not follow at once, or
    // back-to-back passes keep the database lock from the writer that would let those rows go.
    ResetProcessWideState();
    LoadWake.WaitFor(std::chrono::milliseconds(0)); // a wake-up left by another test is used up
    const auto started = std::chrono::steady_clock::now();
    // The queue is empty, far below 2048, so the level gives no reason to wait. What is measured
    // is the poll that takes place all the same.
    WaitForLowQueue(2048);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(20));
    EXPECT_LT(waited, ServiceSecond());
}
