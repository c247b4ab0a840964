/*
 * Drives a CStatusController against a temporary install root and checks three places after each
 * step: the controller's own values, the running Option globals and the bytes of the settings
 * file. Store reaches the first, Apply the first two, Save all three, and Reload goes the other
 * way, from the file into the values and globals. The list and removal tests use the same root's
 * database and cache folders, with removal finishing on a worker thread that reports through a
 * callback. The last test needs no fixture and checks the arithmetic of the column widths.
 */
#include "service/status/StatusController.h"

#include "common/xml/XMLTree.h"
#include "service/status/StudyFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class StatusControllerTest : public ::testing::Test {
protected:
    // Constructed before SetUp runs, which matters because LoadViewerSettings is given no path:
    // the install root must be set and the settings file written by then.
    StudyFixture fixture;
    CTarnViewerLocalSettings settings;

    void SetUp() override { ASSERT_TRUE(LoadViewerSettings(settings)); }

    // The fields are strings because the controller receives them as typed. The defaults equal the
    // fixture's file (150 seconds, not uncompressed), so a test that passes one argument varies
    // the keep hours alone.
    static SessionPropertiesInput Input(const std::string& keepHours, const std::string& onCallSeconds = "150",
                                        bool cacheUncompressed = false)
    {
        return {keepHours, onCallSeconds, cacheUncompressed};
    }
};

// Reads in binary so that comparisons with kViewerSettingsText are byte for byte. A file that
// cannot be opened gives an empty string.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(StatusControllerTest, StartsWithTheRunningOptions)
{
    // These differ from the 72, 150 and 0 in the loaded settings, so the expectations hold only if
    // the constructor takes its values from the globals and not from the settings object.
    OptionKeepHours = 12;
    OptionOnCallSeconds = 45;
    OptionCacheUncompressed = true;
    CStatusController controller(settings);
    EXPECT_EQ(controller.Values().keepHours, 12);
    EXPECT_EQ(controller.Values().onCallSeconds, 45);
    EXPECT_TRUE(controller.Values().cacheUncompressed);
}

TEST_F(StatusControllerTest, ValuesOutsideTheirRangesAreRefusedAndChangeNothing)
{
    struct Case {
        SessionPropertiesInput input;
        SessionField field;
        std::string message;
    };
    // A number too large for 64 bits still counts as an integer and gets the range message; only
    // empty text and text with trailing characters get the message without a range.
    const std::vector<Case> cases = {
        {Input("0"), SessionField::KeepHours, "Please enter an integer between 1 and 240."},
        {Input("241"), SessionField::KeepHours, "Please enter an integer between 1 and 240."},
        {Input("99999999999999999999"), SessionField::KeepHours, "Please enter an integer between 1 and 240."},
        {Input(""), SessionField::KeepHours, "Please enter an integer."},
        {Input("4x"), SessionField::KeepHours, "Please enter an integer."},
        {Input("48", "29"), SessionField::OnCallSeconds, "Please enter an integer between 30 and 600."},
        {Input("48", "601"), SessionField::OnCallSeconds, "Please enter an integer between 30 and 600."},
        // The on-call field comes first in the window's check, as the user reads the fields.
        {Input("0", "0"), SessionField::OnCallSeconds, "Please enter an integer between 30 and 600."},
    };
    // One controller serves all cases, so a value that slipped through in one case would also show
    // up in the next.
    CStatusController controller(settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.keepHours + " / " + c.input.onCallSeconds);
        const SessionCheck applied = controller.Apply(c.input);
        EXPECT_FALSE(applied.ok);
        EXPECT_EQ(applied.field, c.field);
        EXPECT_EQ(applied.message, c.message);
        SessionCheck saveCheck;
        // Save must repeat the check by itself and hand the same message out through its second
        // argument; it may not rely on an earlier Apply.
        EXPECT_EQ(controller.Save(c.input, &saveCheck), SaveOutcome::Refused);
        EXPECT_EQ(saveCheck.message, c.message);
        // 72 and 150 are the values of the fixture's file, so neither the refused Apply nor the
        // refused Save has moved the globals.
        EXPECT_EQ(OptionKeepHours, 72);
        EXPECT_EQ(OptionOnCallSeconds, 150);
        EXPECT_EQ(controller.Values().keepHours, 72);
        EXPECT_EQ(controller.Values().onCallSeconds, 150);
        EXPECT_EQ(ReadText(fixture.SettingsFile()), kViewerSettingsText);
    }
}

TEST_F(StatusControllerTest, ApplyChangesTheRunningOptionsButNotTheFile)
{
    CStatusController controller(settings);
    const SessionCheck check = controller.Apply(Input("48", "300", true));
    ASSERT_TRUE(check.ok) << check.message;
    EXPECT_EQ(OptionKeepHours, 48);
    EXPECT_EQ(OptionOnCallSeconds, 300);
    EXPECT_TRUE(OptionCacheUncompressed);
    EXPECT_EQ(controller.Values().keepHours, 48);
    EXPECT_EQ(ReadText(fixture.SettingsFile()), kViewerSettingsText);

    // The range ends themselves are accepted.
    EXPECT_TRUE(controller.Apply(Input("1", "30")).ok);
    EXPECT_TRUE(controller.Apply(Input("240", "600")).ok);
    EXPECT_EQ(OptionKeepHours, 240);
}

TEST_F(StatusControllerTest, OkKeepsTheValuesForTheWindowWithoutApplyingThem)
{
    CStatusController controller(settings);
    // Store validates like Apply but stops at the controller's values: 24 is kept for the window
    // while the service goes on with 72 hours.
    ASSERT_TRUE(controller.Store(Input("24", "60")).ok);
    EXPECT_EQ(controller.Values().keepHours, 24);
    EXPECT_EQ(OptionKeepHours, 72);
    EXPECT_EQ(OptionOnCallSeconds, 150);
}

TEST_F(StatusControllerTest, SaveWritesTheNewValuesAndKeepsTheRestOfTheFile)
{
    CStatusController controller(settings);
    ASSERT_EQ(controller.Save(Input("48", "90", true)), SaveOutcome::Saved);
    EXPECT_EQ(OptionKeepHours, 48);
    EXPECT_EQ(OptionOnCallSeconds, 90);
    EXPECT_TRUE(OptionCacheUncompressed);

    // Loading the result as plain XML first separates a malformed file from one that is well
    // formed but holds wrong values.
    xmlcc::XMLTree saved;
    ASSERT_TRUE(saved.Load(fixture.SettingsFile().string()));
    // A fresh settings object, so the values below come from the file and not from the object the
    // controller was given.
    CTarnViewerLocalSettings reread;
    ASSERT_TRUE(LoadViewerSettings(reread));
    EXPECT_EQ(reread.KeepCache(), 48);
    EXPECT_EQ(reread.CheckOnCall(), 90);
    EXPECT_TRUE(reread.CacheUncompressed());
    EXPECT_EQ(reread.GetStringOption("language", ""), "en");

    // Every element of the viewer's own is still there with its attributes.
    const std::string text = ReadText(fixture.SettingsFile());
    // Fragments are searched instead of the whole text because a rewrite may change the spacing;
    // leaving off the end of the language tag lets both "/>" and " />" match.
    for (const char* kept : {"monitors=\"2\"", "layout=\"1x2\"", "<language value=\"en\"", "<hangingprotocols>",
                             "<protocol name=\"CR chest\" rows=\"1\""})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " missing from\n" << text;
    // No other element has the value 72, so this also catches a save that adds a second keepcache
    // beside the old one.
    EXPECT_EQ(text.find("value=\"72\""), std::string::npos) << text;
}

TEST_F(StatusControllerTest, SaveIntoAnUnreadableFileFailsAndLeavesItAlone)
{
    CStatusController controller(settings);
    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before Save runs. The controller was built from good settings beforehand.
    std::ofstream(fixture.SettingsFile(), std::ios::binary) << "<TarnViewer><options>"; // cut off by an editor
    // The input is valid, so the outcome must be WriteFailed and not Refused. Overwriting would
    // lose whatever the user could still rescue from the file.
    EXPECT_EQ(controller.Save(Input("48")), SaveOutcome::WriteFailed);
    EXPECT_EQ(ReadText(fixture.SettingsFile()), "<TarnViewer><options>");
}

TEST_F(StatusControllerTest, ReloadTakesTheEditedFileIntoTheWindowAndTheService)
{
    CStatusController controller(settings);
    std::ofstream(fixture.SettingsFile(), std::ios::binary)
        << R"(<TarnViewer><options><keepcache value="24"/><checkoncall value="60"/>)"
           R"(<cacheuncompressed value="1"/></options></TarnViewer>)";
    ASSERT_TRUE(controller.Reload());
    EXPECT_EQ(controller.Values().keepHours, 24);
    EXPECT_EQ(controller.Values().onCallSeconds, 60);
    EXPECT_TRUE(controller.Values().cacheUncompressed);
    EXPECT_EQ(OptionKeepHours, 24);
    EXPECT_EQ(OptionOnCallSeconds, 60);
    EXPECT_TRUE(OptionCacheUncompressed);

    // A file edited to values the window would refuse runs with the nearest accepted ones.
    std::ofstream(fixture.SettingsFile(), std::ios::binary)
        << R"(<TarnViewer><options><keepcache value="0"/><checkoncall value="5000"/></options></TarnViewer>)";
    // Unlike typed input, which is refused, file values are clamped and Reload still succeeds: 0
    // becomes 1 and 5000 becomes 600.
    ASSERT_TRUE(controller.Reload());
    EXPECT_EQ(controller.Values().keepHours, 1);
    EXPECT_EQ(controller.Values().onCallSeconds, 600);
    EXPECT_EQ(OptionKeepHours, 1);
}

TEST_F(StatusControllerTest, ReloadOfAMissingFileChangesNothing)
{
    CStatusController controller(settings);
    std::filesystem::remove(fixture.SettingsFile());
    EXPECT_FALSE(controller.Reload());
    EXPECT_EQ(controller.Values().keepHours, 72);
    EXPECT_EQ(OptionKeepHours, 72);
}

TEST_F(StatusControllerTest, ListShowsEveryStudyWithItsColumns)
{
    fixture.Seed(StudyFixture::ThreeStudies());
    CStatusController controller(settings);
    const std::vector<StudyListRow> rows = controller.ListStudies();
    // Seed inserts two image rows per study, so six rows have to be grouped into three.
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> uids;
    for (const StudyListRow& row : rows) {
        uids.push_back(row.studyUid);
        const auto cells = StudyListCells(row);
        EXPECT_EQ(cells[0], row.patientId);
        EXPECT_EQ(cells[1], row.patientName);
        EXPECT_EQ(cells[2], row.studyDate);
        EXPECT_EQ(cells[3], row.prefetchDate);
        // The progress column is the mean of the study's images: one at 100 and one at 0 give 50.
        EXPECT_EQ(cells[4], "50");
        EXPECT_EQ(row.prefetchDate.size(), 19u) << row.prefetchDate; // "yyyy-mm-dd hh:mm:ss"
    }
    EXPECT_THAT(uids, ::testing::UnorderedElementsAre("1.2.840.1", "1.2.840.2", "1.2.840.3"));
    const auto first = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.studyUid == "1.2.840.2"; });
    EXPECT_EQ(first->patientId, "PID002");
    EXPECT_EQ(first->patientName, "ROE^RICHARD");
    EXPECT_EQ(first->studyDate, "20231130");
}

TEST_F(StatusControllerTest, ListIsEmptyWithoutDatabaseOrStudies)
{
    CStatusController controller(settings);
    EXPECT_THAT(controller.ListStudies(), IsEmpty());
    // The controller was built while the database existed, so ListStudies must look at the global
    // pointer on each call and cope with null.
    PrefetchDatabase.reset();
    EXPECT_THAT(controller.ListStudies(), IsEmpty());
}

TEST_F(StatusControllerTest, RemoveOfThreeStudiesDeletesTheirRowsAndFoldersOnAWorker)
{
    std::vector<SeededStudy> studies = StudyFixture::ThreeStudies();
    studies.push_back({"1.2.840.4", "PID004", "KEEP^ME", "20200101"});
    fixture.Seed(studies);
    CStatusController controller(settings);

    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::thread::id workerId;
    // The database lock is busy (a transfer import) when Remove is pressed: the call must not wait for it.
    std::unique_lock busy(DatabaseLock);
    // This thread holds DatabaseLock and releases it only further down, so a StartRemove that
    // waited for the lock would never return.
    ASSERT_TRUE(controller.StartRemove({"1.2.840.1", "1.2.840.2", "1.2.840.3"}, [&] {
        std::lock_guard lock(mutex);
        workerId = std::this_thread::get_id();
        done = true;
        doneSignal.notify_all();
    }));
    // Certain only while the lock is held: the worker cannot finish its deletions before busy is
    // released.
    EXPECT_TRUE(controller.RemoveRunning());
    EXPECT_FALSE(controller.StartRemove({"1.2.840.4"}, {})) << "a second removal must wait for the first";
    busy.unlock();
    {
        // The predicate covers a callback that ran before this wait began, and the time limit
        // turns a worker that never reports into a failure instead of a hang.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(doneSignal.wait_for(lock, std::chrono::seconds(20), [&] { return done; }));
    }
    // The callback writes workerId under the mutex before it sets done, so the value is complete
    // once the wait has succeeded.
    EXPECT_NE(workerId, std::this_thread::get_id());
    for (const SeededStudy& study : StudyFixture::ThreeStudies()) {
        EXPECT_EQ(fixture.ImageRows(study.uid), 0) << study.uid;
        EXPECT_FALSE(std::filesystem::exists(fixture.StudyFolder(study.uid))) << study.uid;
    }
    // The refused second call named this study, so its two rows and its folder also show that the
    // request was dropped and not queued.
    EXPECT_EQ(fixture.ImageRows("1.2.840.4"), 2);
    EXPECT_TRUE(std::filesystem::exists(fixture.StudyFolder("1.2.840.4")));
    std::vector<std::string> listed;
    for (const StudyListRow& row : controller.ListStudies())
        listed.push_back(row.studyUid);
    EXPECT_THAT(listed, ElementsAre("1.2.840.4"));
}

TEST_F(StatusControllerTest, RemoveWithoutSelectionRemovesNothing)
{
    fixture.Seed(StudyFixture::ThreeStudies());
    // With a keep time of one hour, the rows set back five hours below count as expired.
    OptionKeepHours = 1;
    CStatusController controller(settings);
    EXPECT_FALSE(controller.StartRemove({}, {}));
    // Even with every study expired, an empty selection must not turn into "every expired study".
    Query query(*PrefetchDatabase);
    ASSERT_TRUE(query.execute("update tarn_images set dt = datetime('now','-5 hours')"));
    // Called directly, since StartRemove already turns an empty selection away. PurgeOldStudies
    // treats an empty list as a request to delete expired studies, so an empty selection must not
    // reach it as such.
    CStatusController::RemoveStudies({});
    for (const SeededStudy& study : StudyFixture::ThreeStudies())
        EXPECT_EQ(fixture.ImageRows(study.uid), 2) << study.uid;
}

TEST(StudyListColumns, AWiderListGoesToThePatientColumnsInProportion)
{
    struct Case {
        int available;
        // In the order of StudyListCells; the first two, patient id and name, are the ones that
        // grow.
        std::array<int, 5> widths;
    };
    const std::vector<Case> cases = {
        {0, {120, 180, 150, 150, 80}},   // smaller than the columns: each keeps its own width
        {680, {120, 180, 150, 150, 80}}, // exactly their sum
        {681, {120, 181, 150, 150, 80}}, // the one pixel over goes to a column, none is lost
        {980, {240, 360, 150, 150, 80}}, // 300 over: 120 : 180
        {1001, {248, 373, 150, 150, 80}},
    };
    // Width beyond 680 is shared 120 : 180. At 1001 the 321 extra pixels split into 128.4 and
    // 192.6, which become 128 and 193, giving 248 and 373 with no pixel lost.
    for (const Case& c : cases) {
        EXPECT_EQ(StudyListColumnWidths(c.available), c.widths) << c.available;
        int sum = 0;
        for (int w : StudyListColumnWidths(c.available))
            sum += w;
        // Below 680 the columns keep their widths and add up to more than is available, so the
        // sums can match only from 680 on.
        if (c.available >= 680) {
            EXPECT_EQ(sum, c.available) << c.available;
        }
    }
}
