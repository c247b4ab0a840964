// Recordings through libburn onto "stdio:" pseudo-drives (a regular file as the drive), and the disc image.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "burn/disc/BurnDisc.h"
#include "burn/disc/DiscImage.h"
#include "burn/disc/DiscRecorder.h"
#include "burn/disc/DiscRecordingSink.h"
#include "burn/disc/RecordingSinkLog.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of the statement, so the content is on disk before a
// caller images the folder.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The three files take 2, 147 and 1 sectors of 2048 bytes, 150 in total. The sector count check in
// the first recording test builds on this sum.
void MakeFileSet(const fs::path& folder)
{
    WriteText(folder / "DICOMDIR", std::string(3000, 'd'));
    WriteText(folder / "0001/01/I0010001", std::string(300000, 'a'));
    WriteText(folder / "viewer/Index.html", "<html></html>");
}

// Runs one whole recording and returns the outcome that the sink received. BurnDisc must have
// delivered that outcome by the time it returns, and exactly once, so callers pass a fresh sink
// for each recording.
std::pair<int, std::string> Record(const std::string& folder, const std::string& drive, RecordingSinkLog& sink,
                                   bool cancel = false)
{
    const auto master = CreateDiscMaster(drive);
    // Fixed before the burn starts: a cancelled run is cancelled from its first step, not part way
    // through.
    const std::atomic<bool> cancelled{cancel};
    BurnDisc(*master, sink, folder, "", cancelled);
    EXPECT_EQ(sink.outcomes.size(), 1u);
    // A fatal gtest assertion cannot be used in a function that returns a value, so a missing
    // outcome becomes code -1 here instead of a read from an empty vector.
    return sink.outcomes.empty() ? std::make_pair(-1, std::string()) : sink.outcomes.back();
}

} // namespace

TEST(DiscRecording, PseudoDriveGetsTheWholeImageAndIsGivenBackEachTime)
{
    TempDir dir;
    MakeFileSet(dir.Path() / "out");
    const fs::path disc = dir.Path() / "disc.iso";
    // The second pass writes to the same pseudo-drive, which works only if the first recording has
    // given it back.
    for (int copy = 0; copy < 2; ++copy) {
        RecordingSinkLog sink;
        ASSERT_EQ(Record((dir.Path() / "out").string(), "stdio:" + disc.string(), sink),
                  std::make_pair(kRecordingWritten, std::string()))
            << "copy " << copy;
        ASSERT_FALSE(sink.updates.empty());
        EXPECT_EQ(sink.updates.front().first, kActionValidatingMedia);
        EXPECT_EQ(sink.updates.back().first, kActionCompleted);
        // Points into sink.updates, which no longer grows once Record has returned, so the address
        // stays valid after the loop.
        const burn_progress_t* lastWrite = nullptr;
        for (const auto& [action, progress] : sink.updates) {
            if (action == kActionWritingData) {
                if (lastWrite) {
                    // Several reports may carry the same position, but it must not go backwards.
                    EXPECT_GE(progress.lastWrittenLba, lastWrite->lastWrittenLba);
                }
                lastWrite = &progress;
            }
        }
        ASSERT_NE(lastWrite, nullptr);
        // The file contents alone fill 150 sectors, so an image that also holds volume descriptors
        // and directories has to be larger.
        EXPECT_GT(lastWrite->sectorCount, 150);
        // The final report counts the full image from startLba: with a start of 0 and 400 sectors,
        // lastWrittenLba would have to be 400, not 399.
        EXPECT_EQ(lastWrite->lastWrittenLba - lastWrite->startLba, lastWrite->sectorCount);
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(disc)),
                  static_cast<std::int64_t>(lastWrite->sectorCount) * 2048);
        EXPECT_TRUE(sink.errorBoxes.empty());
    }
    // Recording must leave the source folder in place, as a further copy is made from it.
    EXPECT_TRUE(fs::exists(dir.Path() / "out/DICOMDIR"));
}

TEST(DiscRecording, DriveFromTheEnvironmentWhenNoneIsGiven)
{
    TempDir dir;
    MakeFileSet(dir.Path() / "out");
    const fs::path disc = dir.Path() / "env.iso";
    // Set before Record runs, because the empty drive name passed there makes CreateDiscMaster and
    // the burn depend on this variable.
    const ScopedEnv drive("TARN_BURN_DRIVE", "stdio:" + disc.string());
    RecordingSinkLog sink;
    EXPECT_EQ(Record((dir.Path() / "out").string(), "", sink).first, kRecordingWritten);
    EXPECT_GT(fs::file_size(disc), 0u);
}

TEST(DiscRecording, NoWriterAsksForARetry)
{
    TempDir dir;
    MakeFileSet(dir.Path() / "out");
    // Two ways of having no writer: a device path that does not exist, and a pseudo-drive whose
    // file cannot be created because its folder is missing. Both must ask for a retry and not
    // count as a failed write.
    for (const std::string drive : {"/dev/no-such-recorder", "stdio:/no/such/folder/disc.iso"}) {
        RecordingSinkLog sink;
        EXPECT_EQ(Record((dir.Path() / "out").string(), drive, sink),
                  std::make_pair(kRecordingRetry, std::string("No CD/DVD Writer Found")))
            << drive;
        // The same text goes to the user once, as an error box, besides being part of the outcome.
        EXPECT_EQ(sink.errorBoxes, std::vector<std::string>{"No CD/DVD Writer Found"});
    }
}

TEST(DiscRecording, CancelledWriteFailsAndLeavesTheDriveFree)
{
    TempDir dir;
    MakeFileSet(dir.Path() / "out");
    const std::string drive = "stdio:" + (dir.Path() / "disc.iso").string();
    RecordingSinkLog cancelled;
    const auto outcome = Record((dir.Path() / "out").string(), drive, cancelled, true);
    EXPECT_EQ(outcome.first, kRecordingFailed);
    // rfind with position 0 tests for a prefix. The hexadecimal code after it is left open.
    EXPECT_EQ(outcome.second.rfind("IDiscFormat2Data->Write Failed! Error:0x", 0), 0u) << outcome.second;
    // A second recording to the same drive shows that the cancelled one released it. It needs its
    // own sink, since Record expects a single outcome in the log.
    RecordingSinkLog again;
    EXPECT_EQ(Record((dir.Path() / "out").string(), drive, again).first, kRecordingWritten);
}

TEST(DiscImage, EmptyAndMissingFoldersGiveAnEmptyImage)
{
    TempDir dir;
    fs::create_directories(dir.Path() / "empty");
    // A missing folder is handled like an empty one: an image comes back and no failure is
    // reported.
    for (const fs::path& folder : {dir.Path() / "empty", dir.Path() / "missing"}) {
        RecordingSinkLog sink;
        const auto image = CreateFileSystemImage(folder.string(), "", sink);
        ASSERT_NE(image, nullptr) << folder;
        EXPECT_TRUE(sink.outcomes.empty());
        const fs::path file = dir.Path() / "empty.iso";
        std::string error;
        ASSERT_TRUE(image->WriteToFile(file.string(), error)) << error;
        // SectorCount must agree with what is really written, because the size of the image is
        // known from it before any data is read.
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(file)), image->SectorCount() * 2048);
        EXPECT_GT(image->SectorCount(), 16); // the system area and the volume descriptors at least
    }
}

TEST(DiscImage, FolderWithAnUnreadableEntryIsReportedNotThrown)
{
    TempDir dir;
    MakeFileSet(dir.Path());
    // The link target is relative, so the link points to itself and cannot be resolved. It lies
    // one level down, and the message therefore names the top-level folder being added, "viewer",
    // and not the link.
    fs::create_symlink("loop", dir.Path() / "viewer/loop");
    RecordingSinkLog sink;
    EXPECT_EQ(CreateFileSystemImage(dir.Path().string(), "", sink), nullptr);
    ASSERT_EQ(sink.outcomes.size(), 1u);
    EXPECT_EQ(sink.outcomes[0],
              std::make_pair(kRecordingFailed,
                             "Failed to Add Directory [" + (dir.Path() / "viewer").string() + "] to DiskImage [28]"));
}

TEST(DiscImage, TopLevelEntriesThatCannotBeOpenedAreReportedWithTheReason)
{
    const std::pair<std::string, std::string> cases[] = {{"dangling", "2"}, {"loop", "28"}};
    for (const auto& [name, code] : cases) {
        // A fresh folder for each case keeps the first broken link from causing the second
        // failure.
        TempDir dir;
        MakeFileSet(dir.Path());
        // "loop" refers to itself, while "dangling" refers to a name that does not exist. The two
        // reasons give different codes at the end of the message.
        fs::create_symlink(name == "loop" ? "loop" : "nowhere", dir.Path() / name);
        RecordingSinkLog sink;
        EXPECT_EQ(CreateFileSystemImage(dir.Path().string(), "", sink), nullptr);
        ASSERT_EQ(sink.outcomes.size(), 1u) << name;
        EXPECT_EQ(sink.outcomes[0].second,
                  "Failed to Open File [" + (dir.Path() / name).string() + "] for DiskImage [" + code + "]");
    }
}

TEST(DiscImage, FilesStayInTheFolderAfterTheImageIsGone)
{
    TempDir dir;
    MakeFileSet(dir.Path());
    {
        RecordingSinkLog sink;
        const auto image = CreateFileSystemImage(dir.Path().string(), "", sink);
        ASSERT_NE(image, nullptr);
        std::string error;
        // Written beside the folder, not into it, so that the output does not land among the files
        // being imaged. Being outside, it is removed by hand below.
        ASSERT_TRUE(image->WriteToFile((dir.Path() / "../x.iso").lexically_normal().string(), error)) << error;
    }
    fs::remove(dir.Path().parent_path() / "x.iso");
    EXPECT_TRUE(fs::exists(dir.Path() / "DICOMDIR"));
    EXPECT_TRUE(fs::exists(dir.Path() / "viewer/Index.html"));
}

TEST(DiscImage, JolietNamesKeepTheirLettersWhateverTheLocale)
{
    // A conversion that relied on the C locale would lose the non-ASCII letters, so this setting
    // makes such a dependency show up.
    std::setlocale(LC_ALL, "C");
    TempDir dir;
    WriteText(dir.Path() / "set" / "Größe.txt", "x");
    RecordingSinkLog sink;
    const auto image = CreateFileSystemImage((dir.Path() / "set").string(), "", sink);
    ASSERT_NE(image, nullptr);
    std::string error;
    ASSERT_TRUE(image->WriteToFile((dir.Path() / "x.iso").string(), error)) << error;
    std::ifstream in(dir.Path() / "x.iso", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Joliet names are UCS-2, big-endian.
    const std::string joliet("\0G\0r\0\xf6\0\xdf\0e\0.\0t\0x\0t", 18);
    // The explicit length of 18 covers nine characters of two bytes each. Without it the string
    // would end at its first zero byte and be empty, and find would succeed on any image.
    EXPECT_NE(bytes.find(joliet), std::string::npos);
}
