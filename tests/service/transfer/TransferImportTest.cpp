/*
 * Runs ImportTransferFile and ImportLeftoverTransferFiles on files built in a temporary folder,
 * against a real database and viewer cache folder. The fixture points the global database and
 * cache folder at that directory, and its helpers read back table rows and cached files for
 * comparison. The tests tell three ends of a transfer file apart: it is deleted when the expected
 * number of images was stored, renamed with .error when its content is broken or incomplete, and
 * left under its own name when a failed commit, a full database or a stopped thread breaks the
 * import off.
 */
#include "service/transfer/TransferImport.h"

#include "common/database/Database.h"
#include "common/database/Query.h"
#include "common/database/StderrLog.h"
#include "common/transfer/TransferTestSupport.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/TransferSyntax.h"
#include "service/ProcessState.h"
#include "service/cache/UncompressedCache.h"
#include "service/database/PrefetchSchema.h"
#include "service/transfer/TransferFileBuilder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <boost/thread/thread.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <latch>

namespace fs = std::filesystem;
using mervok::tarn::DicomTag;

namespace {

// The tests fill this by position, as in {"1.2.3", "1.2.3.1.1", "", ""}, so the order of the
// members matters. An empty date or name leaves that element out of the DICOM file.
struct ImageSpec {
    std::string studyUid = "1.2.3";
    std::string sopUid;
    std::string date = "20200131";
    std::string name = "Fam^Given^Mid";
};

class TransferImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The import takes no database or folder argument; it works on these globals, so they must
        // be set before a test calls it.
        PrefetchDatabase = std::make_shared<Database>(m_dir.Str() + "prefetch.db", &StderrLog::Instance());
        ASSERT_TRUE(CheckDB(*PrefetchDatabase));
        ViewerCacheFolder = m_dir.Str() + "viewer/";
        fs::create_directories(ViewerCacheFolder);
        fs::create_directories(m_dir.Path() / "cache");
    }
    // Drops the fixture's hold on the database before m_dir is destroyed, since members go only
    // after TearDown.
    void TearDown() override { PrefetchDatabase.reset(); }

    // Saves the elements as a real DICOM file in explicit VR little endian and returns its bytes.
    // The same image.dcm is overwritten by each call, so the bytes have to be read back at once.
    std::string Dicom(const ImageSpec& spec)
    {
        mervok::tarn::CElementList list;
        list.PutText(DicomTag{0x0008, 0x0016}, "1.2.840.10008.5.1.4.1.1.7");
        list.PutText(DicomTag{0x0008, 0x0018}, spec.sopUid);
        list.PutText(DicomTag{0x0020, 0x000D}, spec.studyUid);
        if (!spec.date.empty())
            list.PutText(DicomTag{0x0008, 0x0020}, spec.date);
        if (!spec.name.empty())
            list.PutText(DicomTag{0x0010, 0x0010}, spec.name);
        const fs::path path = m_dir.Path() / "image.dcm";
        mervok::tarn::CDicomFile::Save(list, path, "1.2.840.10008.1.2.1");
        return ReadWholeFile(path);
    }
    // The study and image UIDs go into both the record and the DICOM data. The patient ID and
    // series UID are in the record alone, so a row that shows PID7 took it from there, while the
    // date and name can come only from the DICOM data.
    TransferImageSpec Record(const ImageSpec& spec)
    {
        return {"PID7", spec.studyUid, spec.studyUid + ".1", spec.sopUid, Dicom(spec)};
    }
    std::string TransferPath() const { return m_dir.Str() + "cache/127.0.0.1.push.tarn"; }
    // Expects a query whose first value is a number; std::stoi throws on other text.
    int Count(const std::string& sql)
    {
        Query query(*PrefetchDatabase);
        return std::stoi(query.get_string(sql));
    }
    std::vector<std::string> Rows()
    {
        Query query(*PrefetchDatabase);
        std::vector<std::string> rows;
        // Sorted by uid so that the comparison doesn't depend on insert order. The loop below
        // reads nine columns, so a change to this list must change that count too.
        query.get_result("select uid,suid,stuid,sdate,pid,pname,url,progress,priority from tarn_images order by uid");
        while (query.fetch_row()) {
            std::string row;
            for (int column = 0; column < 9; ++column)
                row += (column ? "|" : "") + query.getstr(column);
            rows.push_back(row);
        }
        query.free_result();
        return rows;
    }
    // Lists files relative to the cache folder, so folders that were left empty don't show. They
    // are sorted because directory iteration has no fixed order.
    std::vector<std::string> CacheFiles()
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(ViewerCacheFolder))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), ViewerCacheFolder).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    TempDir m_dir;
};

TEST_F(TransferImportTest, CompleteFileIsImportedAndDeleted)
{
    // The capture has to exist before the import runs, or its log lines are missed.
    LogCapture log;
    TransferFileBuilder file(2, 3);
    file.ExtraText("extra one").ExtraText("extra two");
    file.Image(Record({"1.2.3", "1.2.3.1.1"}))
        .Image(Record({"1.2.3", "1.2.3.1.2", "", ""}))
        .Image(Record({"1.2.3", "1.2.3.1.3", "19991102", "Doe^Jane"}));
    file.Write(TransferPath());
    const TransferImportCounts counts = ImportTransferFile(TransferPath());
    EXPECT_TRUE(counts.completed);
    EXPECT_EQ(counts.processed, 3);
    EXPECT_EQ(counts.stored, 3);
    // The file goes because the stored count reaches the three images that the header expects.
    EXPECT_FALSE(fs::exists(TransferPath()));
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"1.2.3/1.2.3.1.1", "1.2.3/1.2.3.1.2", "1.2.3/1.2.3.1.3"}));
    // The name is family, comma, given, space, middle, so Doe^Jane keeps a trailing space and a
    // missing name leaves a comma and two spaces. The date 20200131 becomes 01/31/2020, and a
    // missing one becomes 00/00/0.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "1.2.3.1.1|1.2.3.1|1.2.3|01/31/2020|PID7|Fam, Given Mid||100|0",
                          "1.2.3.1.2|1.2.3.1|1.2.3|00/00/0|PID7|,  ||100|0",
                          "1.2.3.1.3|1.2.3.1|1.2.3|11/02/1999|PID7|Doe, Jane ||100|0",
                      }));
    const std::string text = log.Text();
    EXPECT_NE(text.find("INFO: Parsing File [" + TransferPath() + "]"), std::string::npos);
    EXPECT_NE(text.find("DEBUG: File Info\nVersion: [2]\nImagesExpected = [3]"), std::string::npos);
    EXPECT_NE(text.find("INFO: Processed [3]/[3] of [3] images in file"), std::string::npos);
}

TEST_F(TransferImportTest, MissingImageKeepsTheFileAsErrorAndTheStoredImages)
{
    // The header promises three images and only two follow. Version 1 also takes the shorter
    // record layout through the import.
    TransferFileBuilder file(1, 3);
    file.Image(Record({"1.2.3", "1.2.3.1.1"})).Image(Record({"1.2.3", "1.2.3.1.2"}));
    file.Write(TransferPath());
    const TransferImportCounts counts = ImportTransferFile(TransferPath());
    EXPECT_EQ(counts.stored, 2);
    EXPECT_FALSE(fs::exists(TransferPath()));
    EXPECT_TRUE(fs::exists(TransferPath() + ".error"));
    // An incomplete file doesn't undo what did arrive: both images stay in the cache and their
    // rows are committed.
    EXPECT_EQ(CacheFiles().size(), 2u);
    EXPECT_EQ(Count("select count(*) from tarn_images where progress = 100"), 2);
}

TEST_F(TransferImportTest, UnusableImagesCountAsProcessedButNotStored)
{
    LogCapture log;
    TransferFileBuilder file(2, 4);
    // Only the first image is usable. The next two have a study or image UID that can't serve as a
    // plain file name: with the study "..", the path viewer/../1.2.3.1.2 would land beside the
    // viewer folder. The last has bytes that don't parse as DICOM.
    file.Image(Record({"1.2.3", "1.2.3.1.1"}))
        .Image(Record({"..", "1.2.3.1.2"}))
        .Image(Record({"1.2.3", "../../../escape"}))
        .Image({"P", "1", "2", "3", "not a DICOM file at all"});
    file.Write(TransferPath());
    const TransferImportCounts counts = ImportTransferFile(TransferPath());
    // A refused image doesn't stop the loop, so the processed count reaches four. The stored count
    // decides what happens to the file, and one of four makes it an error file.
    EXPECT_EQ(counts.processed, 4);
    EXPECT_EQ(counts.stored, 1);
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{"1.2.3/1.2.3.1.1"});
    EXPECT_TRUE(fs::exists(TransferPath() + ".error"));
    EXPECT_NE(log.Text().find("ERROR: Unable to save image to "), std::string::npos);
    // Nothing was written beside the install's folders.
    for (const auto& entry : fs::directory_iterator(m_dir.Path()))
        EXPECT_TRUE(entry.path().filename() == "viewer" || entry.path().filename() == "cache" ||
                    entry.path().filename().string().rfind("prefetch.db", 0) == 0 ||
                    entry.path().filename() == "image.dcm")
            << entry.path();
}

TEST_F(TransferImportTest, BrokenFilesRollBackAndAreKeptAsFailed)
{
    const std::string good = TransferFileBuilder(2, 1).Image(Record({"1.2.3", "1.2.3.1.1"})).Bytes();
    std::string badCheck = good;
    // The check value starts at header offset 264, after four magic bytes and one version byte.
    badCheck[5 + 264] = 0;
    // The bytes are damaged in the header alone, so the import has to fail before it reaches the
    // image, which is sound in the full-length cases.
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"XARN" + good.substr(4), "BAD MAGIC IN FILE !!!"},
        {"TARN\x03" + good.substr(5), "BAD TARNFILE VERSION !!!"},
        {good.substr(0, 60), "BAD FILE HEADER"},
        {badCheck, "BAD FILE HEADER"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        std::ofstream(TransferPath(), std::ios::binary) << c.bytes;
        const TransferImportCounts counts = ImportTransferFile(TransferPath());
        // A header that can't be read leaves completed false, unlike a file with too few images,
        // whose import still runs to its end.
        EXPECT_FALSE(counts.completed) << c.error;
        EXPECT_FALSE(fs::exists(TransferPath())) << c.error;
        // The error file must hold the same bytes as the one that arrived, so that it can still be
        // examined.
        EXPECT_EQ(ReadWholeFile(TransferPath() + ".error"), c.bytes) << c.error;
        // Removed so that the next case can't pass on this one's error file.
        fs::remove(TransferPath() + ".error");
        const std::string text = log.Text();
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
        // The summary line belongs to an import that got through its images, so it must not appear
        // here.
        EXPECT_EQ(text.find("INFO: Processed"), std::string::npos);
        EXPECT_EQ(Count("select count(*) from tarn_images"), 0);
    }
}

TEST_F(TransferImportTest, FailedRowInsertStillCountsTheImageAsStored)
{
    {
        // The inner block ends the query before the import starts, so its connection is free
        // again.
        Query query(*PrefetchDatabase);
        // This row already has the uid of the image to come. The import must take the clash as no
        // reason to stop: the image file is stored and counted, and the table keeps its single
        // row.
        ASSERT_TRUE(
            query.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress,priority) "
                          "values('1.2.3.1.1','s','1.2.3','','p','n','http://h/x','',CURRENT_TIMESTAMP,0,0)"));
    }
    TransferFileBuilder(2, 1).Image(Record({"1.2.3", "1.2.3.1.1"})).Write(TransferPath());
    const TransferImportCounts counts = ImportTransferFile(TransferPath());
    EXPECT_EQ(counts.stored, 1);
    // The file is deleted as a complete one, since the count of stored images and not of new rows
    // is compared with the header.
    EXPECT_FALSE(fs::exists(TransferPath()));
    EXPECT_EQ(Count("select count(*) from tarn_images"), 1);
}

TEST_F(TransferImportTest, LengthPastTheEndEndsTheImportWithoutAHugeAllocation)
{
    std::string bytes = TransferFileBuilder(2, 2).Image(Record({"1.2.3", "1.2.3.1.1"})).Bytes();
    // Adds a full record of zero bytes and a length of 4294967280 with no image bytes behind it.
    bytes += std::string(TransferImageRecord::kSizeVersion2, '\0') + TransferFileBuilder::Word(0xFFFFFFF0u);
    std::ofstream(TransferPath(), std::ios::binary) << bytes;
    const TransferImportCounts counts = ImportTransferFile(TransferPath());
    // Reading simply ends at the bad length, so the import completes and commits the first image.
    // One stored of two expected then turns the file into an error file.
    EXPECT_TRUE(counts.completed);
    EXPECT_EQ(counts.processed, 1);
    EXPECT_EQ(counts.stored, 1);
    EXPECT_TRUE(fs::exists(TransferPath() + ".error"));
}

TEST_F(TransferImportTest, AFailedCommitKeepsTheFileAndRemovesTheImagesItStored)
{
    {
        Query query(*PrefetchDatabase);
        // A row that points nowhere, checked only at COMMIT: every insert succeeds and the COMMIT fails.
        ASSERT_TRUE(query.execute("create table guard(ref INTEGER REFERENCES tarn_images(id) "
                                  "DEFERRABLE INITIALLY DEFERRED)"));
        // No row has the id -1, so each image adds a broken reference. Because the constraint is
        // deferred, the insert passes and the transaction fails only at its end.
        ASSERT_TRUE(query.execute("create trigger dangling after insert on tarn_images "
                                  "begin insert into guard values(-1); end"));
        // The pool hands this connection to the import.
        ASSERT_TRUE(query.execute("PRAGMA foreign_keys=ON"));
    }
    TransferFileBuilder(2, 2)
        .Image(Record({"1.2.3", "1.2.3.1.1"}))
        .Image(Record({"1.2.3", "1.2.3.1.2"}))
        .Write(TransferPath());
    // Kept to show that the file is left byte for byte as it was.
    const std::string bytes = ReadWholeFile(TransferPath());
    LogCapture log;
    const TransferImportCounts counts = ImportTransferFile(TransferPath());
    EXPECT_FALSE(counts.completed);
    // The file stays under its own name and not as .error, because its content is sound and
    // ImportLeftoverTransferFiles can take it up again later.
    EXPECT_EQ(ReadWholeFile(TransferPath()), bytes);
    // Both images were already in the cache when the commit failed. Without their rows they would
    // be orphans, so the import has to remove them.
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    EXPECT_EQ(Count("select count(*) from tarn_images"), 0);
    EXPECT_NE(log.Text().find("Unable to commit the import of [" + TransferPath() + "]"), std::string::npos);
}

TEST_F(TransferImportTest, ARowTheDatabaseCannotTakeEndsTheImportAndKeepsTheFile)
{
    {
        Query query(*PrefetchDatabase);
        // The second image's row fails the way a full disk makes it fail.
        ASSERT_TRUE(query.execute("create trigger full before insert on tarn_images when new.uid = '1.2.3.1.2' "
                                  "begin select raise(fail, 'database or disk is full'); end"));
    }
    TransferFileBuilder(2, 2)
        .Image(Record({"1.2.3", "1.2.3.1.1"}))
        .Image(Record({"1.2.3", "1.2.3.1.2"}))
        .Write(TransferPath());
    LogCapture log;
    const TransferImportCounts counts = ImportTransferFile(TransferPath());
    // Unlike a clash with an existing row, this error ends the import: going on would store images
    // that have no row.
    EXPECT_FALSE(counts.completed);
    EXPECT_TRUE(fs::exists(TransferPath()));
    EXPECT_FALSE(fs::exists(TransferPath() + ".error"));
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    EXPECT_EQ(Count("select count(*) from tarn_images"), 0);
    EXPECT_NE(log.Text().find("Unable to add the row of image [1.2.3.1.2]: database or disk is full"),
              std::string::npos);
}

TEST_F(TransferImportTest, AnImportWhoseThreadIsStoppedRollsBackAndKeepsTheFile)
{
    // A stop that comes before any image is stored: the cache keeps what it had, and nothing else.
    fs::create_directories(ViewerCacheFolder + "1.2.3");
    // The first image of the transfer has this same UID, so clean-up after the stop must not take
    // the earlier file for one of its own.
    std::ofstream(ViewerCacheFolder + "1.2.3/1.2.3.1.0", std::ios::binary) << "earlier";
    TransferFileBuilder(2, 2)
        .Image(Record({"1.2.3", "1.2.3.1.0"}))
        .Image(Record({"1.2.3", "1.2.3.1.1"}))
        .Write(TransferPath());
    // Holds the importer until the interrupt has been requested. Waiting on a std::latch is no
    // Boost interruption point, so the request is still pending when the import starts.
    std::latch stopped(1);
    bool interrupted = false;
    boost::thread importer([&] {
        stopped.wait();
        // Boost ends a thread quietly when thread_interrupted leaves its function, so the
        // exception is caught here to prove that the import let it through.
        try {
            ImportTransferFile(TransferPath());
        } catch (const boost::thread_interrupted&) {
            interrupted = true;
        }
    });
    importer.interrupt();
    stopped.count_down();
    importer.join();
    // The flag needs no lock because it is read only after join.
    EXPECT_TRUE(interrupted);
    EXPECT_TRUE(fs::exists(TransferPath()));
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{"1.2.3/1.2.3.1.0"});
    EXPECT_EQ(Count("select count(*) from tarn_images"), 0);
}

TEST_F(TransferImportTest, FilesLeftByAnEarlierRunAreImportedButPartAndErrorFilesStay)
{
    const std::string folder = m_dir.Str() + "cache/";
    // Only names that end in .tarn are due for import. The .incoming and .error files hold equally
    // valid images, so it is the name alone that keeps them out.
    TransferFileBuilder(2, 1).Image(Record({"1.2.3", "1.2.3.1.1"})).Write(folder + "10.0.0.1.a.tarn");
    TransferFileBuilder(2, 1).Image(Record({"1.2.3", "1.2.3.1.2"})).Write(folder + "10.0.0.2.b.tarn");
    TransferFileBuilder(2, 1).Image(Record({"1.2.3", "1.2.3.1.3"})).Write(folder + "10.0.0.3.c.tarn.incoming");
    TransferFileBuilder(2, 1).Image(Record({"1.2.3", "1.2.3.1.4"})).Write(folder + "10.0.0.4.d.tarn.error");
    // A subfolder among the files must not disturb the scan.
    fs::create_directories(folder + "prefetchlistener/cdburn");
    LogCapture log;
    ImportLeftoverTransferFiles(folder);
    // The images ending in .3 and .4 must be missing here, which shows that the other two files
    // were not read.
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"1.2.3/1.2.3.1.1", "1.2.3/1.2.3.1.2"}));
    EXPECT_EQ(Count("select count(*) from tarn_images where progress = 100"), 2);
    EXPECT_FALSE(fs::exists(folder + "10.0.0.1.a.tarn"));
    EXPECT_FALSE(fs::exists(folder + "10.0.0.2.b.tarn"));
    EXPECT_TRUE(fs::exists(folder + "10.0.0.3.c.tarn.incoming"));
    EXPECT_TRUE(fs::exists(folder + "10.0.0.4.d.tarn.error"));
    EXPECT_NE(
        log.Text().find("INFO: Importing transfer file left from an earlier run [" + folder + "10.0.0.1.a.tarn]"),
        std::string::npos);
}

TEST_F(TransferImportTest, TemporaryFilesOfAKilledAttemptGoWhenTheImageIsStoredAgain)
{
    const std::string folder = ViewerCacheFolder + "1.2.3/";
    fs::create_directories(folder);
    // The first name is the image UID, two numbers joined by a hyphen, and .part. Each of the
    // others differs in one point: another image's UID, a letter where a number belongs, or
    // another ending.
    for (const char* name : {"1.2.3.1.1.4242-7.part", "1.2.3.1.9.4242-7.part", "1.2.3.1.1.x-7.part", "1.2.3.1.1.keep"})
        std::ofstream(folder + name) << "half";
    TransferFileBuilder(2, 1).Image(Record({"1.2.3", "1.2.3.1.1"})).Write(TransferPath());
    EXPECT_TRUE(ImportTransferFile(TransferPath()).completed);
    // Only the leftover of the image this import wrote goes; other images' and other files stay.
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"1.2.3/1.2.3.1.1", "1.2.3/1.2.3.1.1.keep",
                                                      "1.2.3/1.2.3.1.1.x-7.part", "1.2.3/1.2.3.1.9.4242-7.part"}));
}

} // namespace

TEST_F(TransferImportTest, ImportedImagesAreRewrittenUncompressedWhenTheOptionIsOn)
{
    // Implicit VR images with pixels: each stored file is rewritten as explicit VR little endian after the commit.
    auto image = [&](const std::string& sop) {
        mervok::tarn::CElementList list;
        list.PutText(DicomTag{0x0008, 0x0016}, "1.2.840.10008.5.1.4.1.1.7");
        list.PutText(DicomTag{0x0008, 0x0018}, sop);
        list.PutText(DicomTag{0x0020, 0x000D}, "1.2.3");
        list.PutInteger(mervok::tarn::tags::Rows, 2);
        list.PutInteger(mervok::tarn::tags::Columns, 2);
        list.PutInteger(mervok::tarn::tags::BitsAllocated, 8);
        list.PutInteger(mervok::tarn::tags::BitsStored, 8);
        list.PutInteger(mervok::tarn::tags::HighBit, 7);
        list.PutInteger(mervok::tarn::tags::PixelRepresentation, 0);
        list.PutInteger(mervok::tarn::tags::SamplesPerPixel, 1);
        list.PutText(mervok::tarn::tags::PhotometricInterpretation, "MONOCHROME2");
        const std::vector<std::uint8_t> pixels{1, 2, 3, 4};
        list.PutNativePixelData(pixels, 8);
        const fs::path path = m_dir.Path() / "implicit.dcm";
        mervok::tarn::CDicomFile::Save(list, path, mervok::tarn::ts::ImplicitLittle);
        return TransferImageSpec{"PID7", "1.2.3", "1.2.3.1", sop, ReadWholeFile(path)};
    };
    // A global option, so it has to be on before the import and is put back below for the tests
    // that follow.
    OptionCacheUncompressed = true;
    TransferFileBuilder file(2, 2);
    file.Image(image("1.2.3.1.1")).Image(image("1.2.3.1.2"));
    file.Write(TransferPath());
    const TransferImportCounts counts = ImportTransferFile(TransferPath());
    // The rewriting runs on a pool of its own, so the files may be checked only after it is idle.
    UncompressedCachePool().WaitIdle();
    OptionCacheUncompressed = false;
    EXPECT_EQ(counts.stored, 2);
    for (const std::string sop : {"1.2.3.1.1", "1.2.3.1.2"})
        EXPECT_EQ(mervok::tarn::CDicomFile::Load(ViewerCacheFolder + "1.2.3/" + sop).TransferSyntax(),
                  mervok::tarn::ts::ExplicitLittle);
    // The rewritten files keep their names, and no temporary file is left beside them.
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"1.2.3/1.2.3.1.1", "1.2.3/1.2.3.1.2"}));
}
