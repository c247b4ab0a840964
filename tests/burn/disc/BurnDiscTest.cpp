/*
 * Runs BurnDisc against a fake disc master whose scenario decides where the burn goes wrong, while
 * a recording sink collects statuses, progress, error boxes and outcomes. The tests then compare
 * the sink with the master's own log of acquires, releases, ejects and writes. The central rule is
 * that a run reports one outcome, and that the drive is free again by the time it is reported.
 * Further tests call the recorder's client name check and the text for a disc that is too small
 * directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "burn/disc/BurnDisc.h"
#include "burn/disc/DiscRecordingSink.h"
#include "burn/disc/FakeDiscRecorder.h"
#include "burn/disc/RecordingSinkLog.h"
#include "support/TempDir.h"

namespace {

// Binary mode keeps the byte count equal to the text length on every platform.
void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A small file set: DICOMDIR, two patient folders and a viewer folder.
void MakeFileSet(const std::filesystem::path& folder)
{
    // The sizes are 3000, 5000, 100 and 13 bytes. In sectors of 2048 bytes that takes 2 + 3 + 1 +
    // 1 = 7 sectors, or 14336 bytes, before any file-system structures.
    WriteText(folder / "DICOMDIR", std::string(3000, 'd'));
    WriteText(folder / "0001/01/I0010001", std::string(5000, 'a'));
    WriteText(folder / "0002/01/I0020001", std::string(100, 'b'));
    WriteText(folder / "viewer/Index.html", "<html></html>");
}

// One row of the table: the fault to play and what must be seen afterwards. The acquires value
// also serves as the expected number of releases, since each acquire needs its release.
struct Scenario {
    FakeDiscScenario scenario;
    int code;
    std::string text;
    std::vector<std::string> errorBoxes;
    int acquires;
    int ejects;
};

} // namespace

class BurnDiscScenario : public ::testing::TestWithParam<Scenario> {};

// Each scenario ends with exactly one outcome, and by then the drive has been given back.
TEST_P(BurnDiscScenario, GivesItsOutcomeWithTheDriveReleased)
{
    const Scenario& expected = GetParam();
    TempDir dir;
    MakeFileSet(dir.Path());
    FakeDiscMaster master(expected.scenario);
    RecordingSinkLog sink;
    // Starts as true so that the check below also fails if the sink is never told of an outcome.
    bool heldAtOutcome = true;
    // The drive is sampled inside the callback; looking only after BurnDisc returns could not tell
    // a release before the outcome from one after it.
    sink.onFinished = [&] { heldAtOutcome = master.Log().held; };
    const std::atomic<bool> cancel{false};

    BurnDisc(master, sink, dir.Path().string(), "", cancel);

    // An ASSERT, because the lines below index the first outcome and must not run on an empty
    // list.
    ASSERT_EQ(sink.outcomes.size(), 1u);
    EXPECT_EQ(sink.outcomes[0].first, expected.code);
    EXPECT_EQ(sink.outcomes[0].second, expected.text);
    EXPECT_EQ(sink.errorBoxes, expected.errorBoxes);
    EXPECT_FALSE(heldAtOutcome);
    EXPECT_EQ(master.Log().acquires, expected.acquires);
    EXPECT_EQ(master.Log().releases, expected.acquires);
    EXPECT_EQ(master.Log().ejects, expected.ejects);
    // The prepared file set stays in place whatever happened: a duplicate or a retry records it again.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "DICOMDIR"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "0001/01/I0010001"));
}

// The names are looked up by enum value, so they follow the order of FakeDiscScenario and not that
// of the rows below. A scenario added to the suite needs its name at the matching position.
std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& info)
{
    static const char* const names[] = {"Good", "NoWriter", "RecorderFails",     "MasterFails", "NotSupported",
                                        "Busy", "NoMedia",  "MediaNotSupported", "WriteError",  "Throws"};
    return names[static_cast<int>(info.param.scenario)];
}

// The last two numbers of a row are acquires and ejects. Faults met before exclusive access give 0
// and 0. NotSupported and NoMedia take the drive but leave the tray alone, while a refused medium,
// a failed write and a thrown fault also eject. Retry is kept for the two rows where no writer or
// no disc was found; the other faults end as failed.
INSTANTIATE_TEST_SUITE_P(
    Fake, BurnDiscScenario,
    ::testing::Values(
        Scenario{FakeDiscScenario::Good, kRecordingWritten, "", {}, 1, 1},
        Scenario{
            FakeDiscScenario::NoWriter, kRecordingRetry, "No CD/DVD Writer Found", {"No CD/DVD Writer Found"}, 0, 0},
        Scenario{FakeDiscScenario::MasterFails, kRecordingFailed, "Failed to Init DiscMaster", {}, 0, 0},
        Scenario{FakeDiscScenario::RecorderFails,
                 kRecordingFailed,
                 "Failed to initialize recorder - Unique ID:fake:0",
                 {},
                 0,
                 0},
        Scenario{FakeDiscScenario::Busy, kRecordingFailed, "Failed: OtherApp is exclusive owner", {}, 0, 0},
        Scenario{FakeDiscScenario::NotSupported, kRecordingFailed, "Recorder not supported", {}, 1, 0},
        Scenario{
            FakeDiscScenario::NoMedia, kRecordingRetry, "No Disc Found - Please Insert Disc - Try Again", {}, 1, 0},
        Scenario{FakeDiscScenario::MediaNotSupported,
                 kRecordingFailed,
                 "Media Not Supported",
                 {"Media Not Supported"},
                 1,
                 1},
        Scenario{FakeDiscScenario::WriteError,
                 kRecordingFailed,
                 "IDiscFormat2Data->Write Failed! Error:0xc0aa0205",
                 {},
                 1,
                 1},
        Scenario{FakeDiscScenario::Throws, kRecordingFailed, "fake drive fault in the middle of the write", {}, 1, 1}),
    ScenarioName);

TEST(BurnDisc, GoodWriteShowsTheImageStepsAndTheWriteProgress)
{
    TempDir dir;
    MakeFileSet(dir.Path());
    FakeDiscMaster master(FakeDiscScenario::Good);
    RecordingSinkLog sink;
    const std::atomic<bool> cancel{false};

    BurnDisc(master, sink, dir.Path().string(), "", cancel);

    ASSERT_FALSE(sink.statuses.empty());
    EXPECT_EQ(sink.statuses[0], "Creating File System...");
    const std::string adding = "Adding \"" + (dir.Path() / "DICOMDIR").string() + "\" to file system...";
    EXPECT_NE(std::find(sink.statuses.begin(), sink.statuses.end(), adding), sink.statuses.end());
    // Progress is measured from the first sector of the write, so the expected 0, 500, 1000 does
    // not depend on where on the disc the write starts. Updates for other actions are left out.
    std::vector<int> writtenSectors;
    for (const auto& [action, progress] : sink.updates) {
        if (action == kActionWritingData) {
            writtenSectors.push_back(progress.lastWrittenLba - progress.startLba);
        }
    }
    EXPECT_EQ(writtenSectors, (std::vector<int>{0, 500, 1000}));
    EXPECT_EQ(sink.updates.back().first, kActionCompleted);
    // The image the drive read holds the file set: more than the bare file-system structures.
    ASSERT_EQ(master.Log().writtenImage.size(), 1u);
    EXPECT_NE(master.Log().writtenImage[0], "sectors=0");
}

TEST(BurnDisc, UnopenableTopLevelFileEndsBeforeTheWriteAndReleasesTheDrive)
{
    TempDir dir;
    MakeFileSet(dir.Path());
    // A named pipe is a directory entry at the top level of the set but not a regular file.
    // Creating it needs a POSIX system.
    const auto fifo = dir.Path() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FakeDiscMaster master(FakeDiscScenario::Good);
    RecordingSinkLog sink;
    const std::atomic<bool> cancel{false};

    BurnDisc(master, sink, dir.Path().string(), "", cancel);

    ASSERT_EQ(sink.outcomes.size(), 1u);
    EXPECT_EQ(sink.outcomes[0],
              std::make_pair(kRecordingFailed, "Failed to Open File [" + fifo.string() + "] for DiskImage [16]"));
    // The failure comes after the drive was taken but before anything was written, hence one
    // release and no eject.
    EXPECT_TRUE(master.Log().writtenImage.empty());
    EXPECT_EQ(master.Log().releases, 1);
    EXPECT_EQ(master.Log().ejects, 0);
    EXPECT_FALSE(master.Log().held);
}

TEST(BurnDisc, InvalidClientNameNeverReachesTheDrive)
{
    FakeDiscMaster master(FakeDiscScenario::Good);
    const auto recorder = master.CreateRecorder();
    ASSERT_TRUE(recorder->Initialize(kFakeDriveId));
    // The client name may have up to 63 characters: 64 is refused here and 63 accepted below. A
    // slash is refused at any length.
    EXPECT_FALSE(recorder->AcquireExclusiveAccess(true, std::string(64, 'a')));
    EXPECT_FALSE(recorder->AcquireExclusiveAccess(true, "Burn/CD"));
    // Still zero, so both names were turned down before the drive was asked, and Initialize does
    // not count as a drive call either.
    EXPECT_EQ(master.Log().driveCalls, 0);
    EXPECT_TRUE(recorder->AcquireExclusiveAccess(true, std::string(63, 'a')));
    EXPECT_EQ(master.Log().driveCalls, 1);
}

// A set larger than the disc's free space is refused before the write: the disc stays blank and in the drive,
// and the user is asked for a larger one.
TEST(BurnDisc, SetLargerThanTheDiscAsksForARetryWithoutWriting)
{
    TempDir dir;
    MakeFileSet(dir.Path());
    FakeDiscMaster master(FakeDiscScenario::SmallDisc);
    RecordingSinkLog sink;
    const std::atomic<bool> cancel{false};

    BurnDisc(master, sink, dir.Path().string(), "", cancel);

    ASSERT_EQ(sink.outcomes.size(), 1u);
    EXPECT_EQ(sink.outcomes[0].first, kRecordingRetry);
    // Only the start of the text and the free size are compared, because the needed size depends
    // on how large the built image turns out. The set's 7 data sectors alone exceed the 9 KB that
    // are free.
    EXPECT_EQ(sink.outcomes[0].second.rfind("Disc Too Small - The Files Need ", 0), 0u) << sink.outcomes[0].second;
    EXPECT_NE(sink.outcomes[0].second.find(", The Disc Has 9 KB Free ("), std::string::npos) << sink.outcomes[0].second;
    EXPECT_EQ(master.Log().burns, 0);
    EXPECT_EQ(master.Log().ejects, 0);
    EXPECT_EQ(master.Log().releases, 1);
    EXPECT_FALSE(master.Log().held);
}

TEST(BurnDisc, DiscTooSmallTextGivesBothSizesAndTheExcess)
{
    struct Case {
        std::int64_t setSectors;
        std::int64_t freeSectors;
        const char* text;
    };
    // Sizes are sectors times 2048, shown in decimal units. For the first case 1807 sectors are
    // 3700736 bytes, shown as 3.7 MB, and the excess of 1295 sectors is 2652160 bytes, shown as
    // 2.7 MB. KB values of the needed size and the excess round up: one sector of 2048 bytes gives
    // 3 KB, and 10 sectors of 20480 bytes give 21 KB. In the second case both MB figures read the
    // same, so only the excess tells them apart.
    const Case cases[] = {
        // 3.7 MB onto a 1 MiB target.
        {1807, 512,
         "Disc Too Small - The Files Need 3.7 MB, The Disc Has 1.0 MB Free (2.7 MB Too Much) - "
         "Please Insert a Larger Disc - Try Again"},
        // One sector too many is shown, never rounded away.
        {360001, 360000,
         "Disc Too Small - The Files Need 737.3 MB, The Disc Has 737.3 MB Free (3 KB Too Much) - "
         "Please Insert a Larger Disc - Try Again"},
        {10, 0,
         "Disc Too Small - The Files Need 21 KB, The Disc Has 0 KB Free (21 KB Too Much) - "
         "Please Insert a Larger Disc - Try Again"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiscTooSmallText(c.setSectors, c.freeSectors), c.text) << c.setSectors << " " << c.freeSectors;
}
