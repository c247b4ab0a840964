/*
 * Drives the burn dialog without a window or a drive: a recording view keeps what would be shown,
 * and scripted disc masters take the place of the recorder. The fixture writes a job and, where a
 * test needs it, an options file below a temporary install root, and the tests hand events to
 * HandleEvent as a window and the workers would. START still launches the real image load thread,
 * so helpers drop its reports from the dialog's queue while the tests send 1027, 1031, 1028 and
 * 1033 themselves. Message 1028 leads on to the recording or the storing on disk, and 1029 carries
 * the final result.
 */
#include "burn/dialog/CDBurnDlg.h"

#include "burn/disc/FakeDiscRecorder.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "service/ProcessState.h"
#include "support/HttpFixtureServer.h"
#include "support/LogCapture.h"
#include "support/ProcessWideState.h"
#include "support/TempDir.h"

#include <boost/thread/thread.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>

namespace fs = std::filesystem;
using burn::BurnDialogControls;
using burn::BurnDialogEvent;
using Kind = burn::BurnDialogEvent::Kind;
using State = CCDBurnDlg_IMAP2::State;

namespace {

// Keeps what the dialog showed; saves options like a window does unless told otherwise.
class RecordingView : public burn::IBurnDialogView {
public:
    void Open(std::shared_ptr<burn::CBurnDialogEvents>) override { ++opened; }
    void Show(const BurnDialogControls& controls) override
    {
        std::lock_guard lock(mutex);
        shown.push_back(controls);
    }
    void MessageBox(const std::string& caption, const std::string& text) override
    {
        std::lock_guard lock(mutex);
        boxes.push_back(caption + "|" + text);
    }
    void Close() override { ++closed; }
    // Decides whether START writes the user's choices to the options file. A test sets it to false
    // to act as a run without a user.
    bool SavesOptions() const override { return saves; }
    // Returns a copy made under the lock, because a test may poll it while another thread is
    // adding a box.
    std::vector<std::string> Boxes()
    {
        std::lock_guard lock(mutex);
        return boxes;
    }

    std::mutex mutex;
    std::vector<BurnDialogControls> shown;
    std::vector<std::string> boxes;
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    bool saves = true;
};

// A recorder whose write goes on until the dialog cancels it.
class WaitingRecorder : public FakeDiscRecorder {
public:
    using FakeDiscRecorder::FakeDiscRecorder;
    // Never finishes by itself: it reports progress every 5 ms until cancel is set and then
    // returns false, as a write that did not complete.
    bool Burn(DiscImageStream&, IDiscRecordingSink& sink, const std::atomic<bool>& cancel) override
    {
        burn_progress_t progress{};
        progress.sectorCount = 1000;
        while (!cancel) {
            sink.OnImapiUpdate(kActionWritingData, progress);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

class WaitingMaster : public FakeDiscMaster {
public:
    // Takes the Good scenario, so the endless write is all that sets this master apart from a
    // successful one.
    WaitingMaster() : FakeDiscMaster(FakeDiscScenario::Good) {}
    std::unique_ptr<IDiscRecorder> CreateRecorder() override
    {
        return std::make_unique<WaitingRecorder>(FakeDiscScenario::Good, m_log, m_initializations);
    }

private:
    std::shared_ptr<FakeDriveLog> m_log = std::make_shared<FakeDriveLog>();
    int m_initializations = 0;
};

// The recordings of one dialog, one scenario after the other ("wait": until cancelled).
class ScriptedRecordings {
public:
    // Each call uses up one step of the script, also a call that throws, since runs is raised
    // first. Past the end of the script, and for an unknown step, the recording succeeds.
    std::unique_ptr<IDiscMaster> Next()
    {
        const std::size_t run = runs++;
        const std::string step = run < script.size() ? script[run] : "good";
        if (step == "wait")
            return std::make_unique<WaitingMaster>();
        if (step == "no disc")
            return std::make_unique<FakeDiscMaster>(FakeDiscScenario::NoMedia);
        if (step == "throws")
            return std::make_unique<FakeDiscMaster>(FakeDiscScenario::Throws);
        // Fails before a master exists, whereas "throws" returns a master whose failure comes only
        // during the recording.
        if (step == "factory throws")
            throw std::runtime_error("no recording service");
        return std::make_unique<FakeDiscMaster>(FakeDiscScenario::Good);
    }
    std::vector<std::string> script;
    // Atomic because a test polls it while the dialog runs on another thread.
    std::atomic<std::size_t> runs{0};
};

// START's text and which of START, Cancel and Close can be pressed.
void ExpectButtons(const BurnDialogControls& c, const std::string& startText, bool start, bool cancel, bool close)
{
    EXPECT_EQ(c.start.text, startText);
    EXPECT_EQ(c.start.enabled, start) << "START";
    EXPECT_EQ(c.cancel.enabled, cancel) << "Cancel";
    EXPECT_EQ(c.close.enabled, close) << "Close";
}

// UIDs are built from the counters: the second image of study 1 is 1.2.1.1.2. The images carry no
// URL of their own. JobXml(2, 3) gives the 6 images on which the progress figures in the tests are
// based.
std::string JobXml(int studies, int imagesPerStudy)
{
    std::string xml = "<job url=\"http://127.0.0.1:9/wado\">";
    for (int s = 0; s < studies; ++s) {
        xml += "<study pid=\"P" + std::to_string(s + 1) + "\" uid=\"1.2." + std::to_string(s + 1) + "\" pname=\"DOE^J" +
               std::to_string(s + 1) + "\" sdate=\"2020-01-15T10:20:30\" descr=\"CHEST\">";
        xml += "<series uid=\"1.2." + std::to_string(s + 1) + ".1\">";
        for (int i = 0; i < imagesPerStudy; ++i)
            xml += "<image uid=\"1.2." + std::to_string(s + 1) + ".1." + std::to_string(i + 1) + "\"/>";
        xml += "</series></study>";
    }
    return xml + "</job>";
}

class CDBurnDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartProcessLog();
        fs::create_directories(root.Path() / "cfg");
        staging = root.Str() + "cache/prefetchlistener/cdburn";
        // Made here because these tests use the dialog without CDBurnThread, which otherwise
        // provides the staging folder.
        fs::create_directories(staging);
        WriteJob(JobXml(2, 3));
    }
    void WriteJob(const std::string& xml) { std::ofstream(root.Path() / "job.xml") << xml; }
    void WriteOptions(const std::string& children)
    {
        std::ofstream(root.Path() / "cfg" / "TarnCDBurn.xml") << "<tarncdburn>" << children << "</tarncdburn>";
    }
    std::unique_ptr<CCDBurnDlg_IMAP2> Make(std::string url = {})
    {
        // The lambda looks the script up only when a recording starts, so a test may set it after
        // making the dialog. It captures the fixture, so the dialog must not outlive the test.
        auto dialog = std::make_unique<CCDBurnDlg_IMAP2>(view, [this] { return recordings->Next(); });
        // An empty url stands for the fixture's job.xml. A test that wants an empty job URL has to
        // clear it afterwards.
        dialog->jobUrl = url.empty() ? "file://" + root.Str() + "job.xml" : url;
        dialog->options.rootFolder = staging;
        return dialog;
    }
    std::unique_ptr<CCDBurnDlg_IMAP2> Ready()
    {
        auto dialog = Make();
        // Called directly instead of through DoModal(), so the view is not opened and no event
        // loop runs: events are handled only when the test passes them in.
        dialog->OnInitDialog();
        return dialog;
    }
    static void Do(CCDBurnDlg_IMAP2& dialog, Kind kind, int control = 0, int code = 0, std::string text = {})
    {
        dialog.HandleEvent(BurnDialogEvent::OnControl(kind, control, code, std::move(text)));
    }
    static void Message(CCDBurnDlg_IMAP2& dialog, int message, int code = 0, std::string text = {})
    {
        dialog.HandleEvent(BurnDialogEvent::JobMessage(message, code, std::move(text)));
    }
    // Handles what the dialog posted to itself and what the recorder reported, leaving out what the image load
    // thread reports (the tests play that part), until done() holds or a few rounds found nothing more to do.
    static void HandleOwnMessages(CCDBurnDlg_IMAP2& dialog, const std::function<bool()>& done = {})
    {
        // With a condition, up to 500 rounds with 10 ms between them, about 5 seconds. Without
        // one, three rounds, so that events posted while handling a round are still picked up in
        // the next.
        for (int round = 0; round < (done ? 500 : 3); ++round) {
            // A marker no control sends: Wait() would block on an empty queue, so reading stops at
            // this event, behind everything that was queued before it.
            dialog.Events()->Post(BurnDialogEvent::OnControl(Kind::PathEdited, -1, 0));
            for (;;) {
                std::optional<BurnDialogEvent> event = dialog.Events()->Wait();
                if (!event || (event->kind == Kind::PathEdited && event->control == -1))
                    break;
                // These reports are dropped, not kept for later. Handling them would mix the real
                // thread's progress with the messages the test sends.
                const bool fromLoadThread =
                    event->kind == Kind::JobMessage && (event->message == 1027 || event->message == 1031 ||
                                                        event->message == 1033 || event->message == 1028);
                if (!fromLoadThread)
                    dialog.HandleEvent(*event);
            }
            // A dialog that ended takes no further part, so the loop stops even if done() would
            // never hold.
            if (dialog.Ended() || (done && done()))
                return;
            if (done)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Takes the image load thread's reports off the queue until its last one (without a viewer cache it stops at
    // the first image). START runs the real thread on the job's file set: a test that then plays that thread's
    // part, or opens the set itself, must wait for it, or the two would open the set's directory at once.
    static void WaitForImageLoadEnd(CCDBurnDlg_IMAP2& dialog)
    {
        // The loop has no time limit, so call it only after a START that was accepted. Other
        // events met on the way are lost.
        for (std::optional<BurnDialogEvent> event = dialog.Events()->Wait();
             event && !(event->kind == Kind::JobMessage && (event->message == 1033 || event->message == 1028));
             event = dialog.Events()->Wait()) {
        }
    }
    // Handles the messages until the recording's final message has arrived.
    static void HandleRecording(CCDBurnDlg_IMAP2& dialog)
    {
        // Waits for Finished or Retry only. A cancelled recording is caught by the Ended() test in
        // HandleOwnMessages instead.
        HandleOwnMessages(dialog, [&] {
            const State state = dialog.GetState();
            return state == State::Finished || state == State::Retry;
        });
    }

    ProcessWideStateReset reset;
    TempDir root;
    ScopedEnv env{"TARN_INSTALL_ROOT", root.Path().string()};
    std::string staging;
    std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
    std::shared_ptr<ScriptedRecordings> recordings = std::make_shared<ScriptedRecordings>();
};

} // namespace

TEST_F(CDBurnDlgTest, OpensWithTheJobsStudiesAndTheDefaultOptions)
{
    // No options file has been written, so the selections and ticks below are the dialog's own
    // defaults.
    auto dialog = Ready();
    const BurnDialogControls& c = dialog->Controls();
    EXPECT_EQ(dialog->GetState(), State::Ready);
    EXPECT_EQ(c.status, "XML Loaded. Click Start to Intiate Burn Process");
    ASSERT_EQ(c.studies.size(), 2u);
    EXPECT_EQ(c.studies[1].patientId, "P2");
    EXPECT_EQ(c.studies[1].patientName, "DOE^J2");
    EXPECT_EQ(c.studies[1].date, "20200115T102030") << "the job's date as a DICOM date-time";
    EXPECT_EQ(c.studies[1].description, "CHEST");
    EXPECT_EQ(c.compression.selection, 3);
    EXPECT_EQ(c.report.selection, 0);
    EXPECT_TRUE(c.report.enabled);
    for (const burn::CheckState* box : {&c.anonymize, &c.overlay, &c.removeAnnotations, &c.cacheImages, &c.diskOnly,
                                        &c.fixSplitBto, &c.forceSopClass, &c.includeViewer})
        EXPECT_FALSE(box->checked);
    EXPECT_FALSE(c.includeViewer.enabled) << "no viewer folder";
    EXPECT_FALSE(c.pathEnabled);
    EXPECT_FALSE(c.browse.enabled);
    ExpectButtons(c, "START", true, true, true);
    EXPECT_EQ(c.total.maximum, 100);
    EXPECT_EQ(c.step.maximum, 100);
}

TEST_F(CDBurnDlgTest, TheViewerFolderDecidesIncludeViewerAndTheFileTheRest)
{
    fs::create_directories(root.Path() / "rereruze");
    // The file says 0 for the viewer, yet the box must come up ticked: the presence of the folder
    // overrules the file for this one option.
    WriteOptions("<includeviewer>0</includeviewer><diskonly>1</diskonly><diskpath>/tmp/x</diskpath>"
                 "<format>7</format><reports>2</reports><leavecached>1</leavecached>");
    auto dialog = Ready();
    const BurnDialogControls& c = dialog->Controls();
    EXPECT_TRUE(c.includeViewer.enabled);
    EXPECT_TRUE(c.includeViewer.checked);
    EXPECT_TRUE(dialog->options.includeViewer);
    EXPECT_EQ(dialog->options.viewerFolder, root.Str() + "rereruze");
    EXPECT_TRUE(c.diskOnly.checked);
    EXPECT_TRUE(c.pathEnabled);
    EXPECT_TRUE(c.browse.enabled);
    EXPECT_EQ(c.path, "/tmp/x");
    EXPECT_EQ(c.compression.selection, -1) << "a format outside the list selects nothing";
    EXPECT_EQ(c.report.selection, 2);
    EXPECT_TRUE(c.cacheImages.checked);
}

TEST_F(CDBurnDlgTest, AJobThatCannotBeShownEndsWithItsReason)
{
    struct Case {
        const char* name;
        std::string url;
        std::string xml;
        std::string text;
    };
    for (const Case& c : {Case{"empty URL", " ", JobXml(1, 1), "Empty URL In CDBurn Queue"},
                          Case{"missing job", "file://" + root.Str() + "none.xml", JobXml(1, 1), "Failed to Load XML"},
                          Case{"no studies", "", "<job/>", "No Studies in JOB XML"}}) {
        // Rewrites job.xml for each case. Only the last case reads it, as the first has no URL and
        // the second names a file that does not exist.
        WriteJob(c.xml);
        // The single space only marks the case with an empty URL. Passed on as an empty string it
        // would select job.xml, so jobUrl is cleared afterwards.
        auto dialog = Make(c.url == " " ? std::string() : c.url);
        if (c.url == " ")
            dialog->jobUrl.clear();
        try {
            dialog->DoModal();
            // Reached only if DoModal() returned normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const mervok::tarn::tarnexception_t& e) {
            EXPECT_EQ(std::string(e.what()), c.text) << c.name;
        }
        EXPECT_EQ(view->opened, 0) << c.name << ": the dialog is not shown";
    }
    // Two boxes for three cases: an empty URL throws without showing one.
    EXPECT_EQ(view->Boxes(),
              (std::vector<std::string>{"Tarn CD Burning|Failed to Load XML", "Tarn CD Burning|No Studies in JOB XML"}))
        << "the user who asked for the burn is told";
}

TEST_F(CDBurnDlgTest, AnonymisingTakesTheReportsOffTheDisc)
{
    auto dialog = Ready();
    // A report mode is chosen first, so that ticking the box has something to reset.
    Do(*dialog, Kind::ListSelected, burn::kReportList, 1);
    EXPECT_EQ(dialog->options.reports, 1);
    Do(*dialog, Kind::CheckClicked, burn::kAnonymizeCheck, 1);
    EXPECT_EQ(dialog->Controls().report.selection, 0);
    EXPECT_FALSE(dialog->Controls().report.enabled);
    EXPECT_EQ(dialog->options.reports, 0);
    Do(*dialog, Kind::ListSelected, burn::kReportList, 2);
    EXPECT_EQ(dialog->options.reports, 0) << "the disabled list takes no choice";
    Do(*dialog, Kind::CheckClicked, burn::kAnonymizeCheck, 0);
    EXPECT_TRUE(dialog->Controls().report.enabled);
    EXPECT_EQ(dialog->Controls().report.selection, 0) << "unticking does not bring the old mode back";

    // Loaded together from the file, the two options cannot both hold either.
    WriteOptions("<anonimize>1</anonimize><reports>1</reports>");
    auto loaded = Ready();
    EXPECT_TRUE(loaded->Controls().anonymize.checked);
    EXPECT_EQ(loaded->Controls().report.selection, 0);
    EXPECT_FALSE(loaded->Controls().report.enabled);
    EXPECT_EQ(loaded->options.reports, 0);
}

TEST_F(CDBurnDlgTest, ProgressOfAJobRecordedOnDiscFillsTheFirstHalf)
{
    auto dialog = Ready();
    Do(*dialog, Kind::Start);
    EXPECT_EQ(dialog->GetState(), State::Running);
    // A reference to the live controls, so the checks below see each new state without fetching it
    // again.
    const BurnDialogControls& c = dialog->Controls();
    ExpectButtons(c, "START", false, true, false);
    for (const burn::CheckState* box : {&c.anonymize, &c.overlay, &c.removeAnnotations, &c.cacheImages, &c.diskOnly,
                                        &c.fixSplitBto, &c.forceSopClass, &c.includeViewer})
        EXPECT_FALSE(box->enabled);
    EXPECT_FALSE(c.compression.enabled || c.report.enabled || c.pathEnabled || c.browse.enabled);
    EXPECT_EQ(c.step.maximum, 6);

    std::vector<int> totals;
    for (int i = 0; i < 6; ++i) {
        // The code counts from 0 and the status text from 1: code 5 shows "Downloading Image 0006
        // of 0006".
        Message(*dialog, 1027, i);
        totals.push_back(c.total.position);
    }
    EXPECT_EQ(c.status, "Downloading Image 0006 of 0006");
    // Downloads cover half of the bar when a disc follows: index * 50 / 6, rounded down. Index 3
    // gives 150 / 6 = 25, and index 5 gives 250 / 6 = 41.
    EXPECT_EQ(totals, (std::vector<int>{0, 8, 16, 25, 33, 41}));
    Message(*dialog, 1031, 0, "Adding Report 1 of 2");
    EXPECT_EQ(c.status, "Adding Report 1 of 2");
    // Set before 1028, because that message starts the recording, which then takes its step from
    // the script.
    recordings->script = {"good"};
    Message(*dialog, 1028);
    EXPECT_EQ(c.step.position, 6);
    EXPECT_EQ(c.total.position, 50);
    HandleRecording(*dialog);
    EXPECT_EQ(dialog->GetState(), State::Finished);
    EXPECT_EQ(c.status, "CD Burning Finished");
    ExpectButtons(c, "BURN DUPLICATE", false, false, true);
    EXPECT_EQ(c.total.position, 100);
    // The step bar, which counted 6 images, is back to a range of 100 once the job is finished.
    EXPECT_EQ(c.step.maximum, 100);
    EXPECT_EQ(c.step.position, 100);
    Do(*dialog, Kind::Close);
    EXPECT_TRUE(dialog->Ended());
}

TEST_F(CDBurnDlgTest, TheLogTellsTheJobsCourseAndOutcomeWhateverShowsTheDialog)
{
    // The recording view stands for a window: it logs nothing itself.
    auto dialog = Ready();
    LogCapture log;
    Do(*dialog, Kind::Start);
    for (int i = 0; i < 6; ++i)
        Message(*dialog, 1027, i);
    // A failure goes both to the log and to a message box, and both are checked below.
    dialog->ShowFailureMessage("Unable to load image 1.2.1.1.2");
    Message(*dialog, 1029, 2);

    EXPECT_EQ(log.Count("INFO: CDBurn status: Downloading Image 0001 of 0006\n"), 1);
    EXPECT_EQ(log.Count("INFO: CDBurn status: Downloading Image 0006 of 0006\n"), 1);
    // 0, 8, 16, 25, 33 and 41 of 100: each tenth once.
    for (const char* tenth : {"10%", "20%", "30%", "40%", "100%"})
        EXPECT_EQ(log.Count(std::string("INFO: CDBurn total progress: ") + tenth + "\n"), 1) << tenth;
    // Tenths are rounded down, so 16 logs 10% and 41 logs 40%. Code 2 then jumps straight to 100,
    // and a tenth that was skipped is not logged.
    EXPECT_EQ(log.Count("INFO: CDBurn total progress: 50%"), 0);
    EXPECT_EQ(log.Count("ERROR: Unable to load image 1.2.1.1.2\n"), 1);
    EXPECT_EQ(view->Boxes(), std::vector<std::string>{"Error|Unable to load image 1.2.1.1.2"});
    EXPECT_EQ(log.Count("INFO: CDBurn status: Storing to Disk Done\n"), 1);
}

TEST_F(CDBurnDlgTest, WritingToDiskOnlyStoresIntoTheChosenFolderWithoutRecording)
{
    WriteOptions("<diskonly>1</diskonly>");
    fs::create_directories(root.Path() / "rereruze" / "sub");
    std::ofstream(root.Path() / "rereruze" / "viewer.html") << "v";
    std::ofstream(root.Path() / "rereruze" / "sub" / "a.js") << "a";
    auto dialog = Ready();
    const std::string chosen = root.Str() + "out/set";
    // Neither "out" nor "set" exists yet, so START has to make both levels. It keeps the path as
    // typed in diskPath and adds a slash for rootFolder.
    Do(*dialog, Kind::PathEdited, burn::kDiskPathEdit, 0, chosen);
    Do(*dialog, Kind::Start);
    EXPECT_EQ(dialog->options.rootFolder, chosen + "/");
    EXPECT_EQ(dialog->options.diskPath, chosen);
    EXPECT_TRUE(fs::is_directory(chosen));

    WaitForImageLoadEnd(*dialog);
    std::vector<int> totals;
    for (int i = 0; i < 6; ++i) {
        Message(*dialog, 1027, i);
        totals.push_back(dialog->Controls().total.position);
    }
    // Without a recording the downloads cover the whole bar: index * 100 / 6, rounded down, so
    // index 3 gives 50 and index 5 gives 83.
    EXPECT_EQ(totals, (std::vector<int>{0, 16, 33, 50, 66, 83}));
    Message(*dialog, 1028);
    HandleOwnMessages(*dialog);
    EXPECT_EQ(dialog->Controls().status, "Storing to Disk Done");
    EXPECT_EQ(dialog->GetState(), State::Finished);
    // The factory was never called, so the job did not even ask for a recorder.
    EXPECT_EQ(recordings->runs, 0);
    EXPECT_EQ(ReadWholeFile(fs::path(chosen) / "viewer.html"), "v");
    EXPECT_EQ(ReadWholeFile(fs::path(chosen) / "sub" / "a.js"), "a") << "the viewer's whole tree";
}

TEST_F(CDBurnDlgTest, ARefusedDiskPathLeavesTheJobInItsOwnFolder)
{
    auto dialog = Ready();
    Do(*dialog, Kind::CheckClicked, burn::kDiskOnlyCheck, 1);
    EXPECT_TRUE(dialog->Controls().pathEnabled);
    // An empty and a relative path are both refused. START then changes neither the state nor the
    // root folder, so the user can correct the path and press it again.
    for (const std::string path : {"", "relative/x"}) {
        Do(*dialog, Kind::PathEdited, burn::kDiskPathEdit, 0, path);
        Do(*dialog, Kind::Start);
        EXPECT_EQ(dialog->GetState(), State::Ready) << path;
        EXPECT_EQ(dialog->options.rootFolder, staging) << path;
    }
    // One box for each of the two refused paths.
    EXPECT_EQ(view->Boxes(), (std::vector<std::string>(2, "Tarn CD Burning|Please Enter Valid Path")));
    // The relative path is still in the edit field, but with the box unticked it no longer matters
    // and START goes through.
    Do(*dialog, Kind::CheckClicked, burn::kDiskOnlyCheck, 0);
    Do(*dialog, Kind::Start);
    EXPECT_EQ(dialog->GetState(), State::Running);
    EXPECT_EQ(dialog->options.rootFolder, staging);
    EXPECT_FALSE(dialog->options.diskOnly);
}

TEST_F(CDBurnDlgTest, AnEmptyViewerFolderWarnsOnceAfterTheDownloads)
{
    fs::create_directories(root.Path() / "rereruze");
    WriteOptions("<diskonly>1</diskonly><diskpath>" + root.Str() + "out</diskpath>");
    auto dialog = Ready();
    Do(*dialog, Kind::Start);
    WaitForImageLoadEnd(*dialog);
    // The folder is already empty at START, but the warning must wait until the downloads are
    // done.
    EXPECT_TRUE(view->Boxes().empty());
    Message(*dialog, 1028);
    HandleOwnMessages(*dialog);
    EXPECT_EQ(view->Boxes(), std::vector<std::string>{"WARNING|Requested Inclusion of Lite viewer, but files are "
                                                      "missing !!!\nIgnoring Option!!!"});
    EXPECT_EQ(dialog->Controls().status, "Storing to Disk Done");
}

// The viewer never takes the place of the job's DICOMDIR, and a copy that failed is shown, not only logged.
TEST_F(CDBurnDlgTest, TheViewerCopyKeepsTheSetAndShowsItsFailure)
{
    const fs::path viewer = root.Path() / "rereruze";
    fs::create_directories(viewer);
    std::ofstream(viewer / "DICOMDIR") << "a foreign directory";
    std::ofstream(viewer / "viewer.exe") << "program";
    // A named pipe has no contents to copy, so this one entry fails while the regular files beside
    // it can still be copied.
    ASSERT_EQ(mkfifo((viewer / "pipe").c_str(), 0600), 0);
    const fs::path out = root.Path() / "out";
    WriteOptions("<diskonly>1</diskonly><diskpath>" + out.string() + "</diskpath>");
    auto dialog = Ready();
    Do(*dialog, Kind::Start);
    WaitForImageLoadEnd(*dialog);
    dialog->options.Directory().Write(); // the set's DICOMDIR, as the image load thread leaves it
    // Read before 1028 starts the viewer copy, to be compared with the file afterwards. The
    // foreign DICOMDIR in the viewer folder would show up as a difference.
    const std::string setDirectory = ReadWholeFile(out / "DICOMDIR");
    ASSERT_FALSE(setDirectory.empty());
    Message(*dialog, 1028);
    HandleOwnMessages(*dialog);

    EXPECT_EQ(ReadWholeFile(out / "DICOMDIR"), setDirectory);
    EXPECT_EQ(ReadWholeFile(out / "viewer.exe"), "program");
    const std::vector<std::string> boxes = view->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 tests how the text begins. The rest, which gives the cause, is not
    // compared.
    EXPECT_EQ(boxes[0].rfind("WARNING|The Lite viewer could not be copied completely !!!\nUnable to copy " +
                                 (viewer / "pipe").string(),
                             0),
              0u)
        << boxes[0];
    EXPECT_EQ(dialog->Controls().status, "Storing to Disk Done");
}

// The download pause stays unbounded only while the job works; in every state that waits for the user it is
// bounded like the user's own pause.
TEST_F(CDBurnDlgTest, TheDownloadPauseIsBoundedWhileTheDialogWaitsForItsUser)
{
    // Reads the flag under PauseLock, as it is shared by the whole process.
    const auto waiting = [] {
        std::lock_guard lock(PauseLock);
        return BurnPauseWaiting;
    };
    auto dialog = Ready();
    EXPECT_TRUE(waiting()) << "Ready";
    Do(*dialog, Kind::Start);
    EXPECT_FALSE(waiting()) << "Running";
    // The first recording finds no disc and leads to Retry, the second succeeds and leads to
    // Finished, so one dialog passes through both waiting states.
    recordings->script = {"no disc", "good"};
    Message(*dialog, 1028);
    HandleRecording(*dialog);
    ASSERT_EQ(dialog->GetState(), State::Retry);
    EXPECT_TRUE(waiting()) << "Retry";
    Do(*dialog, Kind::Start);
    EXPECT_FALSE(waiting()) << "recording again";
    HandleRecording(*dialog);
    ASSERT_EQ(dialog->GetState(), State::Finished);
    EXPECT_TRUE(waiting()) << "Finished";
}

TEST_F(CDBurnDlgTest, RetryRecordsAgainWithoutPreparingTheSetAgain)
{
    auto dialog = Ready();
    Do(*dialog, Kind::Start);
    recordings->script = {"no disc", "good"};
    Message(*dialog, 1028);
    HandleRecording(*dialog);
    const BurnDialogControls& c = dialog->Controls();
    EXPECT_EQ(dialog->GetState(), State::Retry);
    EXPECT_EQ(c.status, "No Disc Found - Please Insert Disc - Try Again");
    ExpectButtons(c, "BURN", true, true, false);
    // A failed recording sets the total back to 0, so the next attempt starts from an empty bar.
    EXPECT_EQ(c.total.position, 0);

    // Overwrites the set's directory with a text that can be recognised. If the second START
    // prepared the set again, the text would be gone at the end.
    std::ofstream(staging + "/DICOMDIR") << "the prepared set";
    Do(*dialog, Kind::Start);
    EXPECT_FALSE(c.start.enabled);
    HandleRecording(*dialog);
    EXPECT_EQ(recordings->runs, 2);
    EXPECT_EQ(dialog->GetState(), State::Finished);
    EXPECT_EQ(ReadWholeFile(staging + "/DICOMDIR"), "the prepared set");
}

TEST_F(CDBurnDlgTest, WithoutAWriterTheJobCanBeRetried)
{
    // Made without Make(), which always supplies a factory. Here the factory is left empty, which
    // the dialog treats as having no writer.
    auto dialog = std::make_unique<CCDBurnDlg_IMAP2>(view, CCDBurnDlg_IMAP2::DiscMasterFactory());
    dialog->jobUrl = "file://" + root.Str() + "job.xml";
    dialog->options.rootFolder = staging;
    dialog->OnInitDialog();
    Do(*dialog, Kind::Start);
    Message(*dialog, 1028);
    HandleOwnMessages(*dialog);
    // Retry and not Finished: START can be pressed again for the same prepared job.
    EXPECT_EQ(dialog->GetState(), State::Retry);
    EXPECT_EQ(dialog->Controls().status, "No CD/DVD Writer Found");
    EXPECT_EQ(view->Boxes(), std::vector<std::string>{"Error|No CD/DVD Writer Found"});
}

TEST_F(CDBurnDlgTest, TheFinalMessageSetsTheStatusByItsCode)
{
    struct Case {
        int code;
        std::string text;
        std::string status;
    };
    for (const Case& c : {Case{1, "", "CD Burning Canceled"}, Case{2, "", "Storing to Disk Done"},
                          Case{3, "Failed: 100% of %s", "Error: Failed: 100% of %s"},
                          Case{100, "", "CD Burning Finished"}, Case{7, "", "CD Burning Finished"}}) {
        auto dialog = Ready();
        Do(*dialog, Kind::Start);
        LogCapture log;
        Message(*dialog, 1029, c.code, c.text);
        EXPECT_EQ(dialog->Controls().status, c.status) << c.code;
        EXPECT_EQ(dialog->GetState(), State::Finished) << c.code;
        if (!c.text.empty()) {
            EXPECT_EQ(log.Count("]: " + c.text + "\n"), 1) << "logged as plain text";
        }
    }
}

TEST_F(CDBurnDlgTest, AFailedPreparationOffersOnlyClose)
{
    auto dialog = Ready();
    Do(*dialog, Kind::Start);
    Message(*dialog, 1033);
    const BurnDialogControls& c = dialog->Controls();
    EXPECT_EQ(c.status, "ERROR DOWNLOADING");
    EXPECT_EQ(dialog->GetState(), State::Failed);
    ExpectButtons(c, "START", false, false, true);
    // The event is sent although the button is disabled, so the dialog itself has to refuse it.
    Do(*dialog, Kind::Start);
    EXPECT_EQ(dialog->GetState(), State::Failed) << "a disabled START does nothing";
}

TEST_F(CDBurnDlgTest, RecordingProgressFillsTheSecondHalf)
{
    auto dialog = Ready();
    Do(*dialog, Kind::Start);
    struct Step {
        int written;
        int count;
        int step;
        int total;
        std::string status;
    };
    burn_progress_t progress{};
    // A start other than 0 shows that progress is counted from the first sector of this recording:
    // with 500 written, the last address is 600 and 600 - 100 = 500.
    progress.startLba = 100;
    // The total is 50 plus half of the share written, so 500 of 1000 gives 50 + 25 = 75. A sector
    // count of 0 must not be divided by: the bars go back to 0 and 50 and the status keeps its
    // last text.
    for (const Step& s : {Step{0, 1000, 0, 50, "Downloading Images Done"}, Step{500, 1000, 500, 75, "Progress: 50%"},
                          Step{1000, 1000, 1000, 100, "Progress: 100%"}, Step{0, 0, 0, 50, "Progress: 100%"}}) {
        // True for the first row only, as the last one has a count of 0. It ends the downloads,
        // and the report of 0 sectors that follows leaves their status text in place.
        if (s.written == 0 && s.count == 1000)
            Message(*dialog, 1028);
        progress.lastWrittenLba = progress.startLba + s.written;
        progress.sectorCount = s.count;
        BurnDialogEvent event{Kind::RecordingProgress};
        // Of the actions used in this test, only this one shows a percentage. Those listed below
        // show a fixed text.
        event.code = 4;
        event.progress = progress;
        dialog->HandleEvent(event);
        EXPECT_EQ(dialog->Controls().step.position, s.step) << s.written;
        EXPECT_EQ(dialog->Controls().step.maximum, 1000) << s.written;
        EXPECT_EQ(dialog->Controls().total.position, s.total) << s.written;
        EXPECT_EQ(dialog->Controls().status, s.status) << s.written;
    }
    const std::vector<std::pair<int, std::string>> actions{{0, "Validating current media..."},
                                                           {1, "Formatting media..."},
                                                           {2, "Initializing hardware..."},
                                                           {3, "Optimizing laser intensity..."},
                                                           {5, "Finalizing writing..."},
                                                           {6, "Writing complete"},
                                                           {7, "Verifying"},
                                                           {9, "Unknown Action [9]"}};
    for (const auto& [action, text] : actions) {
        BurnDialogEvent event{Kind::RecordingProgress};
        event.code = action;
        dialog->HandleEvent(event);
        EXPECT_EQ(dialog->Controls().status, text);
    }
    // The 1028 above started a scripted recording, whose own messages are taken in here before the
    // dialog goes away.
    HandleOwnMessages(*dialog);
}

TEST_F(CDBurnDlgTest, CancelDuringRecordingStopsTheWriteAndEndsAfterIt)
{
    auto dialog = Ready();
    Do(*dialog, Kind::Start);
    recordings->script = {"wait"};
    Message(*dialog, 1028);
    // The recorder keeps adding reports, so the queue may never run empty. The marker event ends
    // each round all the same.
    HandleOwnMessages(*dialog);
    EXPECT_EQ(dialog->GetState(), State::Recording);
    Do(*dialog, Kind::Close);
    EXPECT_FALSE(dialog->Ended()) << "Close is disabled while recording";
    // Cancel only asks the recorder to stop. The dialog ends when the final message arrives,
    // because the recording still uses the job until then.
    Do(*dialog, Kind::Cancel);
    EXPECT_FALSE(dialog->Ended()) << "the recording still uses the job";
    HandleRecording(*dialog);
    EXPECT_TRUE(dialog->Ended());
    EXPECT_EQ(dialog->Controls().status, "CD Burning Canceled");
    EXPECT_EQ(view->closed, 0) << "never opened by these tests";
}

TEST_F(CDBurnDlgTest, ARecordingThatThrowsStillEndsTheJob)
{
    for (const auto& [step, status] : std::vector<std::pair<std::string, std::string>>{
             {"throws", "Error: fake drive fault in the middle of the write"},
             {"factory throws", "Error: Recording failed"}}) {
        recordings->script = {step};
        // The script is indexed by runs. Without this reset the second dialog would read past its
        // one step and get a successful recording.
        recordings->runs = 0;
        auto dialog = Ready();
        Do(*dialog, Kind::Start);
        Message(*dialog, 1028);
        HandleRecording(*dialog);
        EXPECT_EQ(dialog->GetState(), State::Finished) << step;
        // The message of an exception from the recording itself reaches the user, while a factory
        // that throws gives a general text.
        EXPECT_EQ(dialog->Controls().status, status) << step;
        EXPECT_TRUE(dialog->Controls().close.enabled) << step;
    }
}

TEST_F(CDBurnDlgTest, StartKeepsTheChoicesForTheNextJobOnlyWhenAUserMadeThem)
{
    const std::string file = root.Str() + "cfg/TarnCDBurn.xml";
    for (bool saves : {false, true}) {
        // The extra element is not one of the dialog's options, so it survives only while the file
        // is not rewritten. It is written anew for each pass.
        WriteOptions("<annotationoverlayfoo>1</annotationoverlayfoo><extra>kept</extra>");
        view->saves = saves;
        auto dialog = Ready();
        Do(*dialog, Kind::CheckClicked, burn::kCacheImagesCheck, 1);
        Do(*dialog, Kind::CheckClicked, burn::kFixSplitBtoCheck, 1);
        Do(*dialog, Kind::ListSelected, burn::kCompressionList, 1);
        Do(*dialog, Kind::Start);
        // The choices apply to the current job in both passes; only the storing of them depends on
        // the view.
        EXPECT_TRUE(dialog->options.leaveCached);
        EXPECT_TRUE(dialog->options.mergeTomosynthesis);
        EXPECT_EQ(dialog->options.format, 1);
        const std::string text = ReadWholeFile(file);
        if (!saves) {
            EXPECT_NE(text.find("<extra>kept</extra>"), std::string::npos) << "headless runs leave the file alone";
        } else {
            EXPECT_EQ(text.find("<extra>"), std::string::npos);
            EXPECT_NE(text.find("<leavecached>1</leavecached>"), std::string::npos);
            EXPECT_NE(text.find("<format>1</format>"), std::string::npos);
        }
    }
}

TEST_F(CDBurnDlgTest, BrowsingTakesOneEntryOrTheShownFolder)
{
    WriteOptions("<diskonly>1</diskonly><diskpath>/old</diskpath>");
    auto dialog = Ready();
    struct Case {
        std::vector<std::string> items;
        std::string folder;
        std::string path;
    };
    // The cases build on each other. One entry is taken as it is, and no entry gives the shown
    // folder. Two entries, or none with an empty folder, leave the path as it was, so the last two
    // still expect "/data/shown".
    for (const Case& c :
         {Case{{"/data/out/Images"}, "/data/out", "/data/out/Images"}, Case{{}, "/data/shown", "/data/shown"},
          Case{{"/a", "/b"}, "/data", "/data/shown"}, Case{{}, "", "/data/shown"}}) {
        BurnDialogEvent event{Kind::Browsed};
        event.items = c.items;
        event.text = c.folder;
        dialog->HandleEvent(event);
        EXPECT_EQ(dialog->Controls().path, c.path);
    }
}

TEST_F(CDBurnDlgTest, InterruptedWhileOpenItStopsItsWorkersAndRethrows)
{
    recordings->script = {"wait"};
    std::atomic<bool> interrupted{false};
    // Boost can interrupt only a thread it started, so the dialog is made, run and destroyed
    // inside this one.
    boost::thread burnThread([&] {
        try {
            auto modal = Make();
            // Posted before the loop runs, so DoModal() finds both events waiting: Start first,
            // and then the end of the downloads, which starts the endless recording.
            modal->Events()->Post(BurnDialogEvent(Kind::Start));
            modal->Notify(1028, 0, {});
            modal->DoModal();
        } catch (const boost::thread_interrupted&) {
            interrupted = true;
        }
    });
    // Interrupting before the recording has begun would not show that a busy worker is stopped.
    for (int i = 0; i < 500 && recordings->runs == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(recordings->runs, 1);
    burnThread.interrupt();
    // The recorder writes until it is cancelled, so the join succeeds in time only if the
    // interrupt reached it.
    ASSERT_TRUE(burnThread.try_join_for(boost::chrono::seconds(5)));
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(view->opened, 1);
    // The view is closed although DoModal() was left by an exception.
    EXPECT_EQ(view->closed, 1);
}

TEST_F(CDBurnDlgTest, AnImageThatCannotBeDownloadedIsShownInAMessageBox)
{
    // The job's image arrives as a page of text, not as an image.
    ClearProxyEnvironment();
    TempDir www;
    std::ofstream(www.Path() / "page.html") << "<html>not an image</html>";
    HttpFixtureServer server{www.Path()};
    // The load needs a viewer cache to get as far as the download; without one it stops at the
    // first image for a different reason.
    ViewerCacheFolder = root.Str() + "cache/";
    WriteJob("<job url=\"u/\"><study pid=\"P1\" uid=\"1.2.1\"><series uid=\"1.2.1.1\"><image uid=\"1.2.1.1.1\" url=\"" +
             server.Url("/file/page.html") + "\"/></series></study></job>");
    auto dialog = Ready();
    Do(*dialog, Kind::Start);
    // The test handles no events here, so the box has to come from the load thread itself. It gets
    // up to 30 seconds.
    for (int i = 0; i < 3000 && view->Boxes().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(view->Boxes(), std::vector<std::string>{"Error|One of the images needed for CD Burn failed to download "
                                                      "Process will be canceled\nMore Info in Log"});
    // Ends the job before the server goes. The dialog is declared after the server, so it is
    // destroyed first.
    Do(*dialog, Kind::Cancel);
}
