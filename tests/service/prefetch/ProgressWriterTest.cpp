/*
 * Checks how the outcomes of downloads reach the database and the cache folder. Taken, Stored and
 * Failed just queue an outcome; WriteWaiting then writes the queued ones as one batch, gives
 * stored files their final names and takes finished ids out of InWorkIds. If the batch cannot be
 * written, all of it stays queued for the next call. The last test covers the cleaning up of
 * temporary files that other processes left in the cache.
 */
#include "service/load/ProgressWriter.h"

#include "common/TempFileBeside.h"
#include "service/load/ImageQueue.h"
#include "service/load/LoadThread.h"
#include "service/status/StudyFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ProgressWriterTest : public ::testing::Test {
protected:
    std::int32_t AddRow(const std::string& uid, int progress = 0)
    {
        Query query(*PrefetchDatabase);
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return nothing.
        EXPECT_TRUE(query.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress) "
                                  "values(?,'se','st','d','p','n','http://h/x','',CURRENT_TIMESTAMP,?)",
                                  {uid, std::int64_t{progress}}));
        const std::int32_t id = std::stoi(query.get_string("select id from tarn_images where uid = ?", {uid}));
        std::lock_guard lock(InWorkLock);
        // The row counts as being worked on from the start, so a test can see when the writer lets
        // go of it.
        InWorkIds.insert(id);
        return id;
    }

    int Progress(std::int32_t id)
    {
        Query query(*PrefetchDatabase);
        return std::stoi(query.get_string("select progress from tarn_images where id = ?", {std::int64_t{id}}));
    }

    static bool InWork(std::int32_t id)
    {
        std::lock_guard lock(InWorkLock);
        return InWorkIds.count(id) != 0;
    }

    // A finished download of content, under its temporary name beside cacheFile.
    static std::unique_ptr<TempFileBeside> Download(const fs::path& cacheFile, const std::string& content)
    {
        fs::create_directories(cacheFile.parent_path());
        auto download = std::make_unique<TempFileBeside>(cacheFile.string());
        EXPECT_TRUE(download->IsOpen());
        std::fwrite(content.data(), 1, content.size(), download->File());
        // Closing writes out what is still buffered, so the content is complete before the file is
        // handed to the writer.
        EXPECT_TRUE(download->Close());
        return download;
    }

    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    void TearDown() override
    {
        // The set belongs to the process, not to the fixture. An id left in it would keep a row
        // with the same id out of the queue in a later test.
        std::lock_guard lock(InWorkLock);
        InWorkIds.clear();
    }

    StudyFixture m_fixture;
    ProgressWriter m_writer;
};

TEST_F(ProgressWriterTest, OutcomesAreWrittenInOrderAndAStoredImageTakesItsCacheName)
{
    const std::int32_t stored = AddRow("1.1"), failed = AddRow("1.2", -2), taken = AddRow("1.3");
    const fs::path cacheFile = m_fixture.StudyFolder("st") / "1.1";
    m_writer.Taken(stored);
    m_writer.Stored(stored, 0, Download(cacheFile, "DICOM bytes"), false);
    m_writer.Taken(failed);
    m_writer.Failed(failed, -3);
    m_writer.Taken(taken);
    EXPECT_EQ(Progress(stored), 0); // nothing before the writer runs
    ASSERT_TRUE(m_writer.WriteWaiting());
    // The row went from 0 to 1 to 100 within one batch: outcomes of the same image are applied in
    // the order they were queued.
    EXPECT_EQ(Progress(stored), 100);
    EXPECT_EQ(Progress(failed), -3);
    EXPECT_EQ(Progress(taken), 1);
    EXPECT_EQ(ReadWholeFile(cacheFile), "DICOM bytes");
    // One name means the temporary file is gone and not merely copied.
    EXPECT_EQ(Names(cacheFile.parent_path()), std::vector<std::string>{"1.1"});
    // Finished images leave the work set only now; the taken one stays in it.
    EXPECT_FALSE(InWork(stored));
    EXPECT_FALSE(InWork(failed));
    EXPECT_TRUE(InWork(taken));
    // All five outcomes are written, including that of the image still being downloaded.
    EXPECT_EQ(m_writer.Waiting(), 0u);
}

TEST_F(ProgressWriterTest, ImageOfARowRemovedDuringTheDownloadLeavesNothing)
{
    const std::int32_t id = AddRow("2.1");
    const fs::path cacheFile = m_fixture.StudyFolder("gone") / "2.1";
    // The file exists before its row is deleted, as when a study is removed while its image is
    // still loading.
    auto download = Download(cacheFile, "DICOM bytes");
    {
        Query query(*PrefetchDatabase);
        ASSERT_TRUE(query.execute("delete from tarn_images where id = ?", {std::int64_t{id}}));
    }
    // Images of rows that stayed, in the same batch before and after it, are stored as usual.
    const std::int32_t before = AddRow("2.2"), after = AddRow("2.3");
    const fs::path keptFolder = m_fixture.StudyFolder("kept");
    m_writer.Taken(before);
    m_writer.Stored(before, 0, Download(keptFolder / "2.2", "first"), false);
    m_writer.Taken(id);
    m_writer.Stored(id, 0, std::move(download), false);
    // No Taken was queued for this row; Stored alone brings it from 0 to 100.
    m_writer.Stored(after, 0, Download(keptFolder / "2.3", "second"), false);
    ASSERT_TRUE(m_writer.WriteWaiting());
    // Not just the file but also the folder made for it is gone, since no row would lead to it any
    // more.
    EXPECT_FALSE(fs::exists(cacheFile.parent_path()));
    EXPECT_FALSE(InWork(id));
    EXPECT_EQ(Progress(before), 100);
    EXPECT_EQ(Progress(after), 100);
    EXPECT_EQ(Names(keptFolder), (std::vector<std::string>{"2.2", "2.3"}));
}

// A batch that cannot be written (the database refuses writes, as on a full disk) is rolled back and kept:
// the next try writes every outcome, and the image is never claimed before its file is in place.
TEST_F(ProgressWriterTest, FailedBatchIsKeptAndWrittenWhenWritingWorksAgain)
{
    const std::int32_t stored = AddRow("3.1"), failed = AddRow("3.2", -4);
    const fs::path cacheFile = m_fixture.StudyFolder("st") / "3.1";
    m_writer.Taken(stored);
    m_writer.Stored(stored, 0, Download(cacheFile, "DICOM bytes"), false);
    m_writer.Failed(failed, -5);
    {
        Database other(PrefetchDatabase->GetFileName(), nullptr);
        Query blocker(other);
        // BEGIN IMMEDIATE takes SQLite's write lock on a second connection, so the writer cannot
        // write. Reading still works, which lets the checks below look at the rows.
        ASSERT_TRUE(blocker.execute("BEGIN IMMEDIATE;"));
        EXPECT_FALSE(m_writer.WriteWaiting());
        // Taken, Stored and Failed are all still there; a batch is not kept in part.
        EXPECT_EQ(m_writer.Waiting(), 3u);
        EXPECT_EQ(Progress(stored), 0);
        EXPECT_EQ(Progress(failed), -4);
        // Both ids stay in work, so no pass queues these images again while their outcomes wait to
        // be written.
        EXPECT_TRUE(InWork(stored));
        EXPECT_TRUE(InWork(failed));
        ASSERT_TRUE(blocker.execute("ROLLBACK;"));
    }
    // Works because the blocking transaction has ended. Nothing is queued again by the test; the
    // kept batch is what gets written.
    ASSERT_TRUE(m_writer.WriteWaiting());
    EXPECT_EQ(Progress(stored), 100);
    EXPECT_EQ(Progress(failed), -5);
    EXPECT_EQ(ReadWholeFile(cacheFile), "DICOM bytes");
    EXPECT_EQ(Names(cacheFile.parent_path()), std::vector<std::string>{"3.1"});
    EXPECT_FALSE(InWork(stored));
    EXPECT_FALSE(InWork(failed));
}

TEST(RemoveAbandonedDownloads, RemovesOnlyTemporaryFilesOfOtherProcesses)
{
    TempDir cache;
    const fs::path study = cache.Path() / "1.2.3";
    fs::create_directories(study);
    const std::string ours = std::to_string(::getpid());
    // A finished image, and a temporary file of this process in each of the two name forms. Both
    // may belong to a download that is still running here.
    const std::vector<std::string> kept = {"1.2.3.4", "1.2.3.5." + ours + "-7.part", "1.2.3.6.download-" + ours};
    // The same two forms with another process id, and one name that carries both forms at once.
    const std::vector<std::string> removed = {"1.2.3.4.999999-0.part", "1.2.3.4.download-999999",
                                              "1.2.3.4.download-999999.999999-3.part"};
    for (const auto& name : kept)
        std::ofstream(study / name) << "x";
    for (const auto& name : removed)
        std::ofstream(study / name) << "x";
    RemoveAbandonedDownloads(cache.Str());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(study))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

} // namespace
