/*
 * Fills a burn job's output folder from the viewer cache, an HTTP fixture server and file URLs,
 * and checks what stays behind in the cache folder and the tarn_images table. A load test writes
 * small DICOM images, parses a job naming them and runs the load, either through thread_f, which
 * has finished when it returns, or through StartImageLoad in the background. Outcomes are read
 * from the job's messages, the files written and the database rows. In the messages, 1027 carries
 * the index of the image being fetched, 1028 ends a run that succeeded and 1033 one that failed.
 */
#include "burn/BurnImageCache.h"
#include "burn/ImageLoadThread.h"
#include "burn/job/TestBurnJob.h"
#include "common/Paths.h"
#include "common/database/Database.h"
#include "common/database/Query.h"
#include "common/database/StderrLog.h"
#include "dicom/PrivateDictionary.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/DicomTag.h"
#include "dicom/toolkit/TransferSyntax.h"
#include "service/ProcessState.h"
#include "service/database/PrefetchSchema.h"
#include "service/model/DImage.h"
#include "support/HttpFixtureServer.h"
#include "support/LogCapture.h"
#include "support/ProcessWideState.h"
#include "support/SmallDicomImage.h"
#include "support/TempDir.h"

#include <boost/format.hpp>
#include <boost/thread/thread.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace mervok::tarn;
namespace fs = std::filesystem;

namespace {

constexpr const char* kStudy = "1.2.826.0.1.3680043.9.7433.99.1";
constexpr const char* kSeries = "1.2.826.0.1.3680043.9.7433.99.1.1";

std::string Sop(int n)
{
    return std::string(kSeries) + "." + std::to_string(n);
}

// The description marks where a copy came from: the cached and the served file of one image share
// their UIDs, so the text in the output tells which of them was burned.
void WriteImage(const fs::path& path, const std::string& sop, const std::string& description)
{
    CElementList list = SmallDicomImage("P1", kStudy, kSeries, sop);
    list.PutText(tags::Modality, "OT");
    list.PutText(tags::SeriesDescription, description);
    fs::create_directories(path.parent_path());
    CDicomFile::Save(list, path, ts::ExplicitLittle);
}

std::vector<fs::path> FilesUnder(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    // Directory iteration has no defined order, so the paths are sorted to be compared with a
    // fixed list.
    std::sort(files.begin(), files.end());
    return files;
}

class ImageLoadThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartProcessLog();
        RegisterPrivateDictionary();
        ClearProxyEnvironment();
        // Ends in a slash because file URLs are built by appending names directly to it.
        ViewerCacheFolder = root.Str() + "cache/";
        fs::create_directories(ViewerCacheFolder);
        PrefetchDatabase = std::make_shared<Database>(root.Str() + "prefetch.db", &StderrLog::Instance());
        ASSERT_TRUE(CheckDB(*PrefetchDatabase));
        fs::create_directories(root.Path() / "www");
        job.options.rootFolder = root.Str() + "out";
        job.options.format = 1;
    }

    // Writes the image into the server's folder only, never into the cache. Callers append a query
    // such as "?delay=0.3" to the returned URL to slow the answer down.
    std::string Serve(int n, const std::string& description = "SERVED")
    {
        WriteImage(root.Path() / "www" / (Sop(n) + ".dcm"), Sop(n), description);
        return server.Url("/file/" + Sop(n) + ".dcm");
    }

    fs::path CacheFile(int n) const { return fs::path(ViewerCacheFolder) / kStudy / Sop(n); }

    void AddRow(int n, int progress)
    {
        // Priority 0 and an empty pname are fixed here, so other values read back later were
        // written by the load.
        Query query(*PrefetchDatabase);
        ASSERT_TRUE(query.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority)"
                                  " values(?,?,?,'','P1','','','',CURRENT_TIMESTAMP,?,0)",
                                  {Sop(n), kSeries, kStudy, std::int64_t{progress}}));
    }

    // (progress, priority, pname) of the image's row; progress -1 without a row.
    std::tuple<int, int, std::string> Row(int n)
    {
        Query query(*PrefetchDatabase);
        std::tuple<int, int, std::string> row{-1, -1, ""};
        if (query.get_result("select progress, priority, pname from tarn_images where uid = ?", {Sop(n)}) &&
            query.fetch_row())
            row = {query.getval(0), query.getval(1), query.getstr(2)};
        query.free_result();
        return row;
    }

    int RowCount()
    {
        Query query(*PrefetchDatabase);
        return std::stoi(query.get_string("select count(*) from tarn_images"));
    }

    // A job of one study and one series with the given image URLs (image n has UID Sop(n)).
    void LoadJob(const std::vector<std::string>& urls, const std::string& studyAttributes = "")
    {
        std::string xml = "<job><study pid=\"P1\" uid=\"" + std::string(kStudy) + "\" " + studyAttributes +
                          "><series uid=\"" + kSeries + "\">";
        // UIDs follow the position in the list, counted from 0. The URL for image n therefore
        // belongs at index n, or the job asks for one UID and receives another.
        for (std::size_t i = 0; i < urls.size(); ++i)
            xml += "<image uid=\"" + Sop(static_cast<int>(i)) + "\" url=\"" + urls[i] + "\"/>";
        xml += "</series></study></job>";
        ASSERT_TRUE(job.parse_xml(xml, "http://h/job.xml"));
    }

    std::vector<std::pair<int, int>> IdsAndCodes()
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& [id, code, text] : job.Messages())
            out.emplace_back(id, code);
        return out;
    }

    std::vector<std::string> OutputDescriptions()
    {
        std::vector<std::string> out;
        // Reads only the 0001 subfolder, so files lying directly in the output root are not loaded
        // as images. Sorting by path gives the order of the file names.
        for (const fs::path& file : FilesUnder(fs::path(job.options.rootFolder) / "0001"))
            out.push_back(CDicomFile::Load(file).Dataset().GetText(tags::SeriesDescription).value_or(""));
        return out;
    }

    ProcessWideStateReset reset;
    TempDir root;
    HttpFixtureServer server{root.Path() / "www"};
    // Declared last and so destroyed first, while the server and the folders it loads from still
    // exist.
    RecordingBurnJob job;
};

using Messages = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(ImageLoadThread, CachedImageIsUsedAndDownloadsForTheJobAloneLeaveNothingBehind)
{
    // Image 1 is both cached and served. Since the output must say CACHED for it, the load took
    // the cache file even though its URL would have worked.
    WriteImage(CacheFile(1), Sop(1), "CACHED");
    AddRow(1, 100);
    LoadJob({Serve(0), Serve(1), Serve(2)});
    CCDBurnImageLoadThread::thread_f(&job.loadThread);

    EXPECT_EQ(IdsAndCodes(), (Messages{{1027, 0}, {1027, 1}, {1027, 2}, {1028, 0}}));
    EXPECT_EQ(OutputDescriptions(), (std::vector<std::string>{"SERVED", "CACHED", "SERVED"}));
    EXPECT_EQ(FilesUnder(ViewerCacheFolder), std::vector<fs::path>{CacheFile(1)});
    // The one row is that of image 1 added above; the two downloads added none.
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(ImageLoadThread, DownloadsForTheJobAloneLeaveNoEmptyStudyFolder)
{
    LoadJob({Serve(0), Serve(1)});
    CCDBurnImageLoadThread::thread_f(&job.loadThread);
    EXPECT_EQ(IdsAndCodes(), (Messages{{1027, 0}, {1027, 1}, {1028, 0}}));
    // FilesUnder would miss an empty folder because it lists regular files only, so the cache
    // folder itself is tested.
    EXPECT_TRUE(fs::is_empty(ViewerCacheFolder)) << "the study's folder is left over";
}

TEST_F(ImageLoadThread, LeaveCachedKeepsDownloadsWithCompleteRows)
{
    job.options.leaveCached = true;
    AddRow(1, 100); // its file is missing: downloaded again and its row updated, not a second one inserted
    LoadJob({Serve(0), Serve(1)}, "pname=\"O'Brien\" stat=\"1\" sdate=\"20240102\"");
    CCDBurnImageLoadThread::thread_f(&job.loadThread);

    EXPECT_EQ(IdsAndCodes().back(), (std::pair{1028, 0}));
    EXPECT_EQ(FilesUnder(ViewerCacheFolder), (std::vector<fs::path>{CacheFile(0), CacheFile(1)}));
    // Image 0 had no row before, so all three values come from this run. The apostrophe of the
    // name is stored as a backtick.
    EXPECT_EQ(Row(0), (std::tuple{100, 1, std::string("O`Brien")}));
    EXPECT_EQ(std::get<0>(Row(1)), 100);
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(CDicomFile::Load(CacheFile(0)).Dataset().GetText(tags::SopInstanceUid), Sop(0));
}

TEST_F(ImageLoadThread, ImageKnownToThePrefetchServiceKeepsItsDownloadAndRow)
{
    // The row exists without a file, and leaveCached is not set, as in the tests whose downloads
    // vanish. The row alone makes the load keep its download, and the progress of 50 stays as it
    // was.
    AddRow(0, 50);
    LoadJob({Serve(0)});
    CCDBurnImageLoadThread::thread_f(&job.loadThread);

    EXPECT_EQ(IdsAndCodes().back(), (std::pair{1028, 0}));
    EXPECT_EQ(FilesUnder(ViewerCacheFolder), std::vector<fs::path>{CacheFile(0)});
    EXPECT_EQ(std::get<0>(Row(0)), 50);
}

TEST_F(ImageLoadThread, PageInsteadOfAnImageEndsTheRunAndLeavesNoFile)
{
    LogCapture log;
    // No file is written for image 1, and the query asks for status 200, so the load has to tell
    // from the content that this is no image.
    const std::string page = server.Url("/file/" + Sop(1) + ".dcm?status=200");
    LoadJob({Serve(0), page, Serve(2)});
    CCDBurnImageLoadThread::thread_f(&job.loadThread);

    // There is no 1027 with index 2: the run ends at the bad image and does not begin the next
    // one.
    EXPECT_EQ(IdsAndCodes(), (Messages{{1027, 0}, {1027, 1}, {1033, 0}}));
    EXPECT_EQ(log.Count("ERROR: BadDownload " + page), 1);
    EXPECT_EQ(log.Count("Failed to download image [" + page + "]"), 1);
    EXPECT_EQ(job.FailureMessages().size(), 1u);
    EXPECT_TRUE(FilesUnder(ViewerCacheFolder).empty());
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(ImageLoadThread, FileUrlsOfAJobMustPointIntoTheViewerCache)
{
    // Neither file lies at the study and UID path where CacheFile looks, so each can be reached
    // only through its URL.
    const fs::path inside = fs::path(ViewerCacheFolder) / "served" / "a.dcm";
    WriteImage(inside, Sop(0), "INSIDE");
    const fs::path outside = root.Path() / "private" / "b.dcm";
    WriteImage(outside, Sop(1), "OUTSIDE");
    LogCapture log;
    LoadJob({"file://" + inside.string(), "file://" + outside.string()});
    CCDBurnImageLoadThread::thread_f(&job.loadThread);

    EXPECT_EQ(IdsAndCodes(), (Messages{{1027, 0}, {1027, 1}, {1033, 0}}));
    // The image added before the refused one stays in the output although the run fails.
    EXPECT_EQ(OutputDescriptions(), std::vector<std::string>{"INSIDE"});
    EXPECT_EQ(log.Count("outside the viewer cache refused [file://" + outside.string() + "]"), 1);
    EXPECT_EQ(log.Count("Failed to load Image [file://" + outside.string() + "]"), 1);
}

TEST_F(ImageLoadThread, CachedFileReplacedDuringTheBurnDoesNotChangeWhatIsBurned)
{
    // What a rewrite or another download does to the cache file: a new file renamed onto its name.
    WriteImage(CacheFile(0), Sop(0), "CACHED");
    AddRow(0, 100);
    LoadJob({Serve(1)});
    // The load is not run here. Its steps are done by hand, since the order matters: the cached
    // file is shared first and replaced afterwards.
    TempFileBeside burnCopy(CacheFile(0).string());
    ASSERT_TRUE(ShareFileInto(CacheFile(0).string(), burnCopy));
    const fs::path replacement = root.Path() / "replacement";
    WriteImage(replacement, Sop(0), "REWRITTEN");
    // The rename puts a new file behind the cache name and leaves the bytes of the old one alone.
    // Writing straight to that name could have changed the old file itself.
    fs::rename(replacement, CacheFile(0));
    EXPECT_EQ(CDicomFile::Load(burnCopy.TempPath()).Dataset().GetText(tags::SeriesDescription), "CACHED");
}

TEST_F(ImageLoadThread, StoppedRunPostsNothingMore)
{
    std::vector<std::string> urls;
    // Eight answers of 0.3 seconds each take about 2.4 seconds one after another, so a stop after
    // the first message comes well before the end.
    for (int n = 0; n < 8; ++n)
        urls.push_back(Serve(n) + "?delay=0.3");
    LoadJob(urls);
    job.StartImageLoad();
    for (int i = 0; i < 500 && job.Messages().empty(); ++i)
        boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    job.StopImageLoad();
    const auto stopped = IdsAndCodes();
    ASSERT_FALSE(stopped.empty());
    EXPECT_LT(stopped.size(), 8u);
    for (const auto& [id, code] : stopped)
        EXPECT_EQ(id, 1027);
    // Compared a second time to catch a message posted after StopImageLoad() returned. The loop
    // above also rules out a final 1028 or 1033.
    EXPECT_EQ(IdsAndCodes(), stopped);
}

TEST_F(ImageLoadThread, AFileThatCannotTakeItsNameFailsTheRunAsAnImageRefusedAtItsAdd)
{
    // The first image's file (4 MB, so still being written when the next image's turn comes) waits to be renamed
    // into place while the fifth image comes slowly; a folder put meanwhile where the file goes stops the rename.
    CElementList large = SmallDicomImage("P1", kStudy, kSeries, Sop(0));
    large.PutInteger(tags::Rows, 2048);
    large.PutInteger(tags::Columns, 2048);
    // One byte for each pixel: 2048 * 2048 = 4,194,304 bytes.
    large.PutNativePixelData(std::vector<std::uint8_t>(2048 * 2048, 9), 8);
    CDicomFile::Save(large, root.Path() / "www" / (Sop(0) + ".dcm"), ts::ExplicitLittle);
    LogCapture log;
    LoadJob({server.Url("/file/" + Sop(0) + ".dcm"), Serve(1), Serve(2), Serve(3), Serve(4) + "?delay=2"});
    job.StartImageLoad();
    const fs::path studyFolder = fs::path(job.options.rootFolder) / "0001" / "01";
    // Polls every 5 ms, because the blocking folder has to be in place before the first file is
    // renamed.
    for (int i = 0; i < 1000 && !fs::exists(studyFolder); ++i)
        boost::this_thread::sleep_for(boost::chrono::milliseconds(5));
    // A file cannot be renamed onto a folder. The call returns true only if it made the folder, so
    // this also confirms that the name was still free.
    ASSERT_TRUE(fs::create_directories(studyFolder / "I0010001" / "taken"));
    // Waits up to 10 seconds for a last message other than 1027, which means that the run has
    // ended.
    for (int i = 0; i < 1000 && (job.Messages().empty() || std::get<0>(job.Messages().back()) == 1027); ++i)
        boost::this_thread::sleep_for(boost::chrono::milliseconds(10));

    EXPECT_EQ(IdsAndCodes().back(), (std::pair{1033, 0}));
    EXPECT_EQ(log.Count("Failed to Save image"), 1);
    EXPECT_EQ(log.Count("ERROR: Failed to Insert image info DicomDir. study_modal: ["), 1);
    // The error names image 0, whose file failed, although later images had been started by then.
    EXPECT_EQ(log.Count("ERROR: Failed to Insert image info DicomDir. elem_list: [" + Sop(0) + "]"), 1);
}

TEST_F(ImageLoadThread, OnlyNetworkUrlsAndFilesInsideTheViewerCacheAreAllowed)
{
    const std::string cache = ViewerCacheFolder;
    // A comparison of the beginning alone would let "../private" through, as that URL starts with
    // the cache folder too. The cache folder itself is refused as well, since it names no file.
    const std::vector<std::pair<std::string, bool>> cases{
        {"http://h/wado?uid=1", true},
        {"https://h/r.pdf", true},
        {"file://" + cache + "study/a.dcm", true},
        {"file://" + root.Str() + "private/a.dcm", false},
        {"file://" + cache + "../private/a.dcm", false},
        {"file://" + cache, false},
        {"file://relative/a.dcm", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(JobEntryUrlAllowed(url), allowed) << url;
}
