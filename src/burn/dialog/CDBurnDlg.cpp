/*
 * Runs a burn job as a state machine driven by one event queue. OnInitDialog loads the options and
 * the job and reaches Ready; a Start event then begins the image load, whose messages lead to
 * OnImagesDone and from there either straight to the job's end or to a recording on a worker
 * thread. The workers post events, and the burn thread takes them one by one in DoModal, changes
 * m_controls and calls Transfer to log and show the result. A recording that can be repeated leads
 * to Retry, from which Start records the same folder again. EndDialog stops the workers before it
 * closes the view and the queue.
 */
#include "burn/dialog/CDBurnDlg.h"

#include "burn/BurnThread.h"
#include "burn/dialog/LiteViewerCopy.h"
#include "burn/disc/BurnDisc.h"
#include "common/DateTexts.h"
#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "dicom/dicomdir/DicomDirExport.h"
#include "service/ProcessState.h"
#include "service/model/Study.h"
#include "service/pipe/PipeSocket.h"

#include <boost/format.hpp>

using burn::BurnDialogEvent;

namespace {

using namespace mervok::tarn;

constexpr int kImageProgress = kBurnMessageImageProgress;
constexpr int kImagesDone = kBurnMessageImagesDone;
constexpr int kJobOver = kBurnMessageJobOver;
constexpr int kStartRecording = kBurnMessageStartRecording;
constexpr int kStatusText = kBurnMessageStatusText;
constexpr int kPrepareFailed = kBurnMessagePrepareFailed;

// Codes the dialog itself sends with kJobOver. OnJobOver tells them apart in the same switch as
// kRecordingFailed and kRecordingRetry, so all four must stay distinct.
constexpr int kCanceled = 1;
constexpr int kStoredToFolder = 2;

constexpr const char* kValidPathText = "Please Enter Valid Path";
constexpr const char* kViewerMissingText =
    "Requested Inclusion of Lite viewer, but files are missing !!!\nIgnoring Option!!!";
// The set is still recorded: without a complete viewer the images remain readable by any DICOM viewer.
const std::string kViewerFailedText = "The Lite viewer could not be copied completely !!!\n";

// Keeps a loaded option within the four list positions: 3 stays 3, while 4 or a negative number
// gives -1. Just the control gets -1; the option itself keeps its loaded value.
int SelectionOf(int option)
{
    return option >= 0 && option < 4 ? option : -1;
}

// An empty folder stays empty, since adding the slash would turn it into the root folder. "/out"
// becomes "/out/", and "/out/" is unchanged.
std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

CCDBurnDlg_IMAP2::CCDBurnDlg_IMAP2(std::shared_ptr<burn::IBurnDialogView> view, DiscMasterFactory makeDiscMaster)
    : m_view(std::move(view)),
      m_makeDiscMaster(std::move(makeDiscMaster))
{}

CCDBurnDlg_IMAP2::~CCDBurnDlg_IMAP2()
{
    // The workers use this object's members, so they must have stopped before anything is torn
    // down. After a normal end EndDialog has already closed the view; this path matters when
    // DoModal left by an exception.
    StopWorkers();
    if (m_viewOpen)
        m_view->Close();
    m_events->Close();
    if (StartedForCommand)
        NotifyMainInstance("quit");
}

void CCDBurnDlg_IMAP2::Notify(int message, int code, std::string text)
{
    m_events->Post(BurnDialogEvent::JobMessage(message, code, std::move(text)));
}

int CCDBurnDlg_IMAP2::DoModal()
{
    OnInitDialog();
    m_view->Open(m_events);
    m_viewOpen = true;
    // The first display of the Ready controls. Open must come before it, because HeadlessBurnView
    // posts its Start from inside this Show and needs the queue it received in Open.
    Transfer();
    try {
        while (!Ended()) {
            std::optional<BurnDialogEvent> event = m_events->Wait();
            // A closed queue yields no event. The loop then ends with m_result still 0, so DoModal
            // returns neither IDOK nor IDCANCEL.
            if (!event)
                break;
            HandleEvent(*event);
        }
    } catch (const boost::thread_interrupted&) {
        LogMessage("INFO: Burn job stopped at shutdown");
        EndDialog(IDCANCEL);
        throw;
    }
    return m_result;
}

void CCDBurnDlg_IMAP2::OnInitDialog()
{
    LoadBurnOptions();
    ClearJob();
    // Kept apart because OnStart may point options.rootFolder at the disk path; a start without
    // disk-only takes this folder.
    m_stagingFolder = options.rootFolder;
    if (jobUrl.empty())
        TARN_THROW("Empty URL In CDBurn Queue");

    m_controls.total = {0, 100, 0};
    m_controls.step = {0, 100, 0};
    m_controls.compression.selection = SelectionOf(options.format);
    m_controls.report.selection = SelectionOf(options.reports);
    m_controls.anonymize.checked = options.anonymize;
    m_controls.overlay.checked = options.annotationOverlay;
    m_controls.removeAnnotations.checked = options.removeAnnotations;
    m_controls.cacheImages.checked = options.leaveCached;
    m_controls.diskOnly.checked = options.diskOnly;
    m_controls.fixSplitBto.checked = options.mergeTomosynthesis;
    m_controls.forceSopClass.checked = options.forceSopClass;
    m_controls.path = options.diskPath;
    // An anonymised set never carries reports, also when the options file asks for both.
    if (options.anonymize) {
        options.reports = 0;
        m_controls.report = {false, 0};
    }

    options.viewerFolder = GetAppRootPath() + "rereruze";
    // The folder's presence alone decides the initial choice: without it the box is off and cannot
    // be ticked, and options.includeViewer is overwritten to match.
    const bool viewerPresent = DirectoryExists(options.viewerFolder);
    m_controls.includeViewer = {viewerPresent, viewerPresent};
    options.includeViewer = viewerPresent;

    m_controls.status = "Loading XML";
    m_controls.pathEnabled = m_controls.diskOnly.checked;
    m_controls.browse.enabled = m_controls.diskOnly.checked;

    // A job that fails to load or has no studies leaves by an exception while the state is still
    // Loading and the view has not been opened, so the event loop is never entered.
    if (!LoadJob(jobUrl)) {
        m_controls.status = "Failed to Load XML";
        ShowMessageBox(burn::kDialogCaption, "Failed to Load XML");
        TARN_THROW("Failed to Load XML");
    }
    LogMessage("DEBUG: LoadJobXML Succesfull");
    if (studies.empty()) {
        LogMessage("Error Loading JOB XML [No Studies Selected]");
        ShowMessageBox(burn::kDialogCaption, "No Studies in JOB XML");
        TARN_THROW("No Studies in JOB XML");
    }
    for (const std::shared_ptr<Study>& study : studies)
        m_controls.studies.push_back({study->patientId, study->patientName,
                                      NormalizeDateTime(ToDicomDateTime(study->studyDate)), study->studyDescription});
    m_controls.status = "XML Loaded. Click Start to Intiate Burn Process";
    SetState(State::Ready);
}

// Start, Close, path and browse events are checked against the controls as they are now, not as
// they were when the user acted. With two Start clicks queued, the first disables the button and
// the second is dropped.
void CCDBurnDlg_IMAP2::HandleEvent(const BurnDialogEvent& event)
{
    using Kind = BurnDialogEvent::Kind;
    switch (event.kind) {
    case Kind::JobMessage:
        OnJobMessage(event.message, event.code, event.text);
        return;
    case Kind::RecordingProgress:
        OnRecordingProgress(event.code, event.progress);
        return;
    case Kind::Start:
        if (m_controls.start.enabled)
            OnStart();
        return;
    case Kind::Close:
        if (m_controls.close.enabled)
            OnClose();
        return;
    case Kind::Cancel:
        // Taken whatever the button's state; OnCancel decides whether the dialog ends at once or
        // after the recording.
        OnCancel();
        return;
    case Kind::CheckClicked:
        OnCheckClicked(event.control, event.code != 0);
        return;
    case Kind::ListSelected:
        OnListSelected(event.control, event.code);
        return;
    case Kind::PathEdited:
        if (m_controls.pathEnabled)
            m_controls.path = event.text;
        return;
    case Kind::Browsed:
        if (m_controls.browse.enabled)
            OnBrowsed(event.items, event.text);
        return;
    }
}

void CCDBurnDlg_IMAP2::OnStart()
{
    // A retry records the file set that is already complete: preparing it again would add every image twice.
    if (m_state == State::Retry) {
        SetRunningControls();
        SetState(State::Running);
        Transfer();
        // Posted, not called, so a retry enters StartRecording through the same message as a first
        // recording does after OnImagesDone.
        Notify(kStartRecording, 0, {});
        return;
    }

    const bool diskOnly = m_controls.diskOnly.checked;
    // The output folder changes only once the disk path has proved usable, so a refused path never leaves
    // the job writing there.
    if (diskOnly) {
        const std::string folder = WithSlash(m_controls.path);
        if (m_controls.path.empty() || !CreateDirectoryTree(folder)) {
            ShowMessageBox(burn::kDialogCaption, kValidPathText);
            // Nothing has changed, but the view must still be told: HeadlessBurnView takes a
            // second Show with START enabled as a refused start and cancels the job. Without this
            // call it would wait for ever.
            Transfer();
            return;
        }
        options.diskPath = m_controls.path;
        options.rootFolder = folder;
    } else {
        options.rootFolder = m_stagingFolder;
    }
    // These choices are read from the controls only now. The format, the reports and the viewer
    // choice were already stored in options when the user changed them.
    options.leaveCached = m_controls.cacheImages.checked;
    options.anonymize = m_controls.anonymize.checked;
    options.annotationOverlay = m_controls.overlay.checked;
    options.removeAnnotations = m_controls.removeAnnotations.checked;
    options.forceSopClass = m_controls.forceSopClass.checked;
    options.diskOnly = diskOnly;
    options.mergeTomosynthesis = m_controls.fixSplitBto.checked;
    // Applied before saving, so the saved options never combine anonymising with reports either.
    if (options.anonymize)
        options.reports = 0;
    if (m_view->SavesOptions())
        SaveBurnOptions();

    // One step per image, so 40 images give the range 0 to 40. It is set before the load starts
    // because the progress messages move only the position.
    m_controls.step = {0, ImageCount(), 0};
    SetRunningControls();
    SetState(State::Running);
    Transfer();
    StartImageLoad();
}

// Leaves Cancel as the one enabled control, for a first start and a retry alike. HandleEvent
// relies on these flags to drop Start, Close, path and browse events while the job runs.
void CCDBurnDlg_IMAP2::SetRunningControls()
{
    m_controls.close.enabled = false;
    m_controls.start.enabled = false;
    for (burn::CheckState* box :
         {&m_controls.anonymize, &m_controls.overlay, &m_controls.removeAnnotations, &m_controls.diskOnly,
          &m_controls.includeViewer, &m_controls.cacheImages, &m_controls.fixSplitBto, &m_controls.forceSopClass})
        box->enabled = false;
    m_controls.pathEnabled = false;
    m_controls.browse.enabled = false;
    m_controls.compression.enabled = false;
    m_controls.report.enabled = false;
    m_controls.cancel.enabled = true;
}

void CCDBurnDlg_IMAP2::OnCheckClicked(int control, bool checked)
{
    // Choices count only before the job starts. In Retry the file set is already prepared, so a
    // changed option could no longer affect it.
    if (m_state != State::Ready)
        return;
    switch (control) {
    case burn::kDiskOnlyCheck:
        m_controls.diskOnly.checked = checked;
        m_controls.pathEnabled = checked;
        m_controls.browse.enabled = checked;
        break;
    case burn::kAnonymizeCheck:
        m_controls.anonymize.checked = checked;
        options.anonymize = checked;
        // Ticking sets the report choice to 0 and locks the list. Unticking unlocks it but does
        // not bring the old choice back: report 2, ticked and unticked again, ends as 0.
        if (checked) {
            m_controls.report.selection = 0;
            options.reports = 0;
        }
        m_controls.report.enabled = !checked;
        break;
    case burn::kIncludeViewerCheck:
        // Disabled here means that the viewer folder was not found, so the choice stays off.
        if (!m_controls.includeViewer.enabled)
            return;
        m_controls.includeViewer.checked = checked;
        options.includeViewer = checked;
        break;
    case burn::kCacheImagesCheck:
        m_controls.cacheImages.checked = checked;
        break;
    case burn::kOverlayCheck:
        m_controls.overlay.checked = checked;
        break;
    case burn::kRemoveAnnotationsCheck:
        m_controls.removeAnnotations.checked = checked;
        break;
    case burn::kFixSplitBtoCheck:
        m_controls.fixSplitBto.checked = checked;
        break;
    case burn::kForceSopClassCheck:
        m_controls.forceSopClass.checked = checked;
        break;
    default:
        return;
    }
    Transfer();
}

// Accepts positions 0 to 3, and a report choice only while the list is unlocked, which keeps
// reports off for an anonymised set.
void CCDBurnDlg_IMAP2::OnListSelected(int control, int index)
{
    if (m_state != State::Ready || index < 0 || index >= 4)
        return;
    if (control == burn::kCompressionList) {
        m_controls.compression.selection = index;
        options.format = index;
    } else if (control == burn::kReportList && m_controls.report.enabled) {
        m_controls.report.selection = index;
        options.reports = index;
    } else {
        return;
    }
    Transfer();
}

// One chosen item becomes the path, and no item falls back to the folder being browsed. With
// several items, or with neither an item nor a folder, the path stays as it was.
void CCDBurnDlg_IMAP2::OnBrowsed(const std::vector<std::string>& items, const std::string& currentFolder)
{
    if (items.size() == 1)
        m_controls.path = items.front();
    else if (items.empty() && !currentFolder.empty())
        m_controls.path = currentFolder;
    Transfer();
}

void CCDBurnDlg_IMAP2::OnClose()
{
    // IDOK says only that the dialog was closed with its button; it is also the result after a
    // failed job.
    EndDialog(IDOK);
}

void CCDBurnDlg_IMAP2::OnCancel()
{
    // The recording uses the job and its folder until it has stopped: ask it to stop and end after its
    // final message.
    if (m_recording.joinable()) {
        m_cancelRecording = true;
        // Read by OnJobOver. The worker stays joinable until its final message is handled, so a
        // cancel that arrives just after the recording has finished also ends there.
        m_endAfterRecording = true;
        return;
    }
    EndDialog(IDCANCEL);
}

void CCDBurnDlg_IMAP2::OnJobMessage(int message, int code, const std::string& text)
{
    const int count = ImageCount();
    switch (message) {
    case kImageProgress: {
        // Both numbers are never negative, so zero padding to four digits is what "%.4d" gives.
        m_controls.status = (boost::format("Downloading Image %04d of %04d") % (code + 1) % count).str();
        m_controls.step.position = code;
        // The code counts from zero. With 40 images, code 19 shows "0020 of 0040" and a share of
        // 0.475, so the total is 47 for disk-only and 23 otherwise, where the second half belongs
        // to the recording. An empty job gives 0 instead of dividing by zero.
        const double share = count > 0 ? static_cast<double>(code) / count : 0.0;
        m_controls.total.position = static_cast<int>(share * (options.diskOnly ? 100 : 50));
        Transfer();
        return;
    }
    case kImagesDone:
        OnImagesDone();
        return;
    case kJobOver:
        OnJobOver(code, text);
        return;
    case kStartRecording:
        StartRecording();
        return;
    case kStatusText:
        m_controls.status = text;
        Transfer();
        return;
    case kPrepareFailed:
        m_controls.status = "ERROR DOWNLOADING";
        // A failed preparation offers no retry. Cancel off with Close on is also how
        // HeadlessBurnView recognises that the job is over and closes the dialog.
        m_controls.cancel.enabled = false;
        m_controls.close.enabled = true;
        m_controls.start.enabled = false;
        SetState(State::Failed);
        Transfer();
        return;
    default:
        return;
    }
}

void CCDBurnDlg_IMAP2::OnImagesDone()
{
    m_controls.status = "Downloading Images Done";
    m_controls.step.position = ImageCount();
    Transfer();
    // The viewer goes in after the images and before the recording, so that it is in the folder
    // when that is recorded. The folder is checked again because it may have gone since
    // initialisation. A failed copy gives a warning and the job goes on.
    if (options.includeViewer && DirectoryExists(options.viewerFolder)) {
        const burn::LiteViewerCopyOutcome copy =
            burn::CopyLiteViewer(options.viewerFolder, options.rootFolder, FileSetTopLevelNames(options));
        if (copy.result == burn::LiteViewerCopyResult::Empty)
            ShowMessageBox("WARNING", kViewerMissingText);
        else if (copy.result == burn::LiteViewerCopyResult::Failed)
            ShowMessageBox("WARNING", kViewerFailedText + copy.failure);
    }
    // With disk-only the output folder is already the final place, so the job is over here.
    // Otherwise the total stands at half and the recording follows.
    if (options.diskOnly) {
        m_controls.total.position = 100;
        Notify(kJobOver, kStoredToFolder, {});
    } else {
        m_controls.total.position = 50;
        Notify(kStartRecording, 0, {});
    }
    Transfer();
}

void CCDBurnDlg_IMAP2::OnJobOver(int code, const std::string& text)
{
    // The worker has sent its final message, so this waits only for it to return. Afterwards
    // m_recording is no longer joinable, and a later Cancel ends the dialog at once. A disk-only
    // job has no worker and passes straight through.
    JoinRecording();
    m_controls.start.text = "BURN DUPLICATE";
    switch (code) {
    case kCanceled:
        m_controls.status = "CD Burning Canceled";
        break;
    case kStoredToFolder:
        m_controls.status = "Storing to Disk Done";
        break;
    case kRecordingFailed:
        m_controls.status = "Error: " + text;
        break;
    case kRecordingRetry:
        m_controls.status = text;
        break;
    // A code without a case of its own counts as a finished disc.
    default:
        m_controls.status = "CD Burning Finished";
        break;
    }
    if (code == kRecordingRetry) {
        // HeadlessBurnView recognises a retry by exactly this text on an enabled button, so the
        // two must change together.
        m_controls.start.text = "BURN";
        m_finished = false;
        m_controls.cancel.enabled = true;
        m_controls.close.enabled = false;
        m_controls.start.enabled = true;
        m_controls.total.position = 0;
        m_controls.step.position = 0;
        SetState(State::Retry);
    } else {
        if (!text.empty())
            LogMessage("%s", text.c_str());
        m_finished = true;
        m_controls.cancel.enabled = false;
        m_controls.close.enabled = true;
        m_controls.start.enabled = false;
        // Both bars are filled for a cancelled or failed job too; the status line tells the
        // outcomes apart.
        m_controls.step = {0, 100, 100};
        m_controls.total.position = 100;
        SetState(State::Finished);
    }
    Transfer();
    // Checked after Transfer, so the outcome is still logged and shown. A user who cancelled gets
    // IDCANCEL even if the recording ended in a retry or finished in time.
    if (m_endAfterRecording)
        EndDialog(IDCANCEL);
}

void CCDBurnDlg_IMAP2::OnRecordingProgress(int action, const burn_progress_t& progress)
{
    // Phases other than writing change only the status line; the bars keep their positions.
    if (action != kActionWritingData) {
        m_controls.status = DiscWriteActionText(action);
        Transfer();
        return;
    }
    // Turns the last written address into a count from the start of the write: address 1500 with
    // start 1000 gives 500. The cast comes first so that the subtraction is done in the wide type.
    const WriteProgressView shown = m_writeProgress.UpdateWriteProgress(
        static_cast<long long>(progress.lastWrittenLba) - progress.startLba, progress.sectorCount);
    // The range changes only when the tracker asks for it, and an empty status text leaves the
    // previous line standing.
    if (shown.setStepRange)
        m_controls.step = {0, shown.stepRangeMax, m_controls.step.position};
    m_controls.step.position = shown.stepPosition;
    m_controls.total.position = shown.totalPosition;
    if (!shown.statusText.empty())
        m_controls.status = shown.statusText;
    Transfer();
}

void CCDBurnDlg_IMAP2::StartRecording()
{
    // A thread object that is still joinable must not be overwritten by the new worker below.
    JoinRecording();
    if (!m_makeDiscMaster) {
        ShowErrorBox(kNoWriterText);
        // Reported like a worker's result, so OnJobOver offers the retry in the usual way.
        RecordingFinished(kRecordingRetry, kNoWriterText);
        return;
    }
    SetState(State::Recording);
    // Both flags are reset before the worker starts. After a retry m_recordingFinished is still
    // true from the last attempt, and the new worker would then skip its fallback message.
    m_cancelRecording = false;
    m_recordingFinished = false;
    // The worker uses this object, its folder and its volume name directly, so the dialog must not
    // go away before the thread is joined; EndDialog and the destructor see to that.
    m_recording = boost::thread([this] {
        SetThreadName("CDBurnRecording");
        try {
            const std::unique_ptr<IDiscMaster> master = m_makeDiscMaster();
            BurnDisc(*master, *this, options.rootFolder, m_volumeName, m_cancelRecording);
        } catch (...) {
            // An exception that left the thread function would end the whole process.
            LogCurrentException();
        }
        // Without its final message the dialog would wait for ever with only Cancel to press.
        if (!m_recordingFinished)
            RecordingFinished(kRecordingFailed, "Recording failed");
    });
}

// The join is an interruption point: outside StopWorkers a shutdown can break the wait, and
// DoModal then handles it.
void CCDBurnDlg_IMAP2::JoinRecording()
{
    if (m_recording.joinable())
        m_recording.join();
}

void CCDBurnDlg_IMAP2::StopWorkers()
{
    // Set before the join, which would otherwise last until the whole disc is written.
    m_cancelRecording = true;
    {
        // The wait for the recording must not be cut short by a second interruption of the burn thread.
        boost::this_thread::disable_interruption keepWaiting;
        JoinRecording();
        StopImageLoad();
    }
}

// Expects a result other than 0, since Ended tests for that. Messages the workers post while they
// stop are left unhandled, because the loop ends before it takes another event.
void CCDBurnDlg_IMAP2::EndDialog(int result)
{
    StopWorkers();
    m_result = result;
    if (m_viewOpen) {
        m_viewOpen = false;
        m_view->Close();
    }
    m_events->Close();
}

void CCDBurnDlg_IMAP2::SetState(State state)
{
    m_state = state;
    // Downloads wait for the job while it works, not while its dialog waits for someone who may have gone.
    SetBurnJobWaitsForUser(state == State::Ready || state == State::Retry || state == State::Finished ||
                           state == State::Failed);
}

// Has to follow a change to m_controls, or the view and the log do not learn of it. The log is
// written even when the view is not open.
void CCDBurnDlg_IMAP2::Transfer()
{
    LogShownChanges();
    if (m_viewOpen)
        m_view->Show(m_controls);
}

// The log tells a job's course and outcome the same way whether a window shows the dialog or nothing does:
// each new status line, the total progress by tenths, and every message box.
void CCDBurnDlg_IMAP2::LogShownChanges()
{
    if (m_controls.status != m_loggedStatus) {
        m_loggedStatus = m_controls.status;
        LogMessage("INFO: CDBurn status: %s", m_loggedStatus.c_str());
    }
    const burn::ProgressState& total = m_controls.total;
    // Whole tenths of the range: position 47 of 100 gives 4, logged as 40%, and the next line
    // comes at 50. The remembered value starts at -1, so 0% is logged too, and a retry that falls
    // back to 0 is logged again. An empty range counts as 0.
    const int tenth =
        total.maximum > total.minimum ? (total.position - total.minimum) * 10 / (total.maximum - total.minimum) : 0;
    if (tenth != m_loggedProgressTenth) {
        m_loggedProgressTenth = tenth;
        LogMessage("INFO: CDBurn total progress: %d%%", tenth * 10);
    }
}

void CCDBurnDlg_IMAP2::ShowMessageBox(const std::string& caption, const std::string& text)
{
    // The caption must be exactly "WARNING" to be logged as a warning. Unlike Transfer, this does
    // not look at m_viewOpen, so a failed initialisation can be reported before the view is
    // opened.
    LogMessage("%s: %s", caption == "WARNING" ? "WARNING" : "ERROR", text.c_str());
    m_view->MessageBox(caption, text);
}

int CCDBurnDlg_IMAP2::ImageCount() const
{
    return static_cast<int>(images.size());
}

void CCDBurnDlg_IMAP2::ShowStatus(const std::string& text)
{
    Notify(kStatusText, 0, text);
}

void CCDBurnDlg_IMAP2::OnImapiUpdate(int action, const burn_progress_t& progress)
{
    // Runs on the recording's thread, so the progress travels as an event and m_controls is
    // changed only when the burn thread handles it.
    BurnDialogEvent event(BurnDialogEvent::Kind::RecordingProgress);
    event.code = action;
    event.progress = progress;
    m_events->Post(std::move(event));
}

void CCDBurnDlg_IMAP2::ShowErrorBox(const std::string& text)
{
    ShowMessageBox("Error", text);
}

void CCDBurnDlg_IMAP2::ShowFailureMessage(const std::string& text)
{
    ShowErrorBox(text);
}

void CCDBurnDlg_IMAP2::RecordingFinished(int code, const std::string& text)
{
    // Tells the worker in StartRecording that the final message is taken care of, so that it does
    // not send a second one.
    m_recordingFinished = true;
    // A write the user stopped ends as cancelled, not as a failure.
    if (m_cancelRecording && code == kRecordingFailed)
        Notify(kJobOver, kCanceled, {});
    else
        Notify(kJobOver, code, text);
}
