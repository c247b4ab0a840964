// The burn dialog's logic without a window: one burn job from its initialisation to its end, run on the burn
// thread as the dialog's modal loop. Its workers (the image load thread and the recording worker) and its
// view reach it only through its event queue; it shows itself through the view.
#pragma once

#include "burn/dialog/BurnDialogControls.h"
#include "burn/dialog/BurnDialogEvents.h"
#include "burn/dialog/BurnDialogView.h"
#include "burn/disc/DiscRecorder.h"
#include "burn/disc/DiscRecordingSink.h"
#include "burn/disc/DiscWriteProgress.h"
#include "burn/job/BurnJob.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <functional>
#include <memory>
#include <string>

class CCDBurnDlg_IMAP2 : public mervok::tarn::ccd_burn_dlg_interface, private IDiscRecordingSink {
public:
    enum Result { IDOK = 1, IDCANCEL = 2 };
    enum class State { Loading, Ready, Running, Recording, Retry, Finished, Failed };
    static constexpr int kRecordingProgressMessage = 33610;

    // Makes the disc-recording service for one recording, on the recording's worker thread.
    using DiscMasterFactory = std::function<std::unique_ptr<IDiscMaster>()>;

    CCDBurnDlg_IMAP2(std::shared_ptr<burn::IBurnDialogView> view, DiscMasterFactory makeDiscMaster);
    ~CCDBurnDlg_IMAP2() override;
    CCDBurnDlg_IMAP2(const CCDBurnDlg_IMAP2&) = delete;
    CCDBurnDlg_IMAP2& operator=(const CCDBurnDlg_IMAP2&) = delete;

    // Posts the message to the dialog's queue; from any thread.
    void Notify(int message, int code, std::string text) override;
    // Shows the load thread's failure in a message box of the view (headless: an ERROR line).
    void ShowFailureMessage(const std::string& text) override;

    // Initialises the dialog (throws tarnexception_t when the job cannot be shown), then serves its events
    // until it ends. An interruption of the burn thread cancels the job, waits for its workers and is
    // rethrown.
    int DoModal();

    // The parts of the modal run, for tests: initialisation, then one event at a time.
    void OnInitDialog();
    void HandleEvent(const burn::BurnDialogEvent& event);
    bool Ended() const { return m_result != 0; }
    State GetState() const { return m_state; }
    const burn::BurnDialogControls& Controls() const { return m_controls; }
    std::shared_ptr<burn::CBurnDialogEvents> Events() const { return m_events; }

private:
    void OnStart();
    void OnCheckClicked(int control, bool checked);
    void OnListSelected(int control, int index);
    void OnBrowsed(const std::vector<std::string>& items, const std::string& currentFolder);
    void OnClose();
    void OnCancel();
    void OnJobMessage(int message, int code, const std::string& text);
    void OnImagesDone();
    void OnJobOver(int code, const std::string& text);
    void OnRecordingProgress(int action, const burn_progress_t& progress);

    void StartRecording();
    void JoinRecording();
    void StopWorkers();
    void EndDialog(int result);
    void SetState(State state);
    void SetRunningControls();
    void SetOverControls();
    void Transfer();
    void LogShownChanges();
    void ShowMessageBox(const std::string& caption, const std::string& text);
    int ImageCount() const;

    // IDiscRecordingSink: called on the recording's worker thread, each posts to the dialog's queue.
    void ShowStatus(const std::string& text) override;
    void OnImapiUpdate(int action, const burn_progress_t& progress) override;
    void ShowErrorBox(const std::string& text) override;
    void RecordingFinished(int code, const std::string& text) override;

    std::shared_ptr<burn::IBurnDialogView> m_view;
    DiscMasterFactory m_makeDiscMaster;
    std::shared_ptr<burn::CBurnDialogEvents> m_events = std::make_shared<burn::CBurnDialogEvents>();
    burn::BurnDialogControls m_controls;
    State m_state = State::Loading;
    std::string m_volumeName;
    bool m_finished = false;
    int m_result = 0;
    bool m_viewOpen = false;
    // What the log last said of the status line and the total progress (in tenths).
    std::string m_loggedStatus;
    int m_loggedProgressTenth = -1;
    // The job's own folder: the output folder whenever the set is not written to the disk path.
    std::string m_stagingFolder;
    // The recording: its worker, the user's request to stop it, and the dialog's end once it has stopped.
    boost::thread m_recording;
    std::atomic<bool> m_cancelRecording{false};
    std::atomic<bool> m_recordingFinished{false};
    bool m_endAfterRecording = false;
    // The write's step range, kept per dialog: a later job whose write has the same size still gets its range.
    WriteProgressTracker m_writeProgress;
};
