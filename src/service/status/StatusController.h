// What the status window does, without the window: the study list read from prefetch.db, the range check of
// the session properties, Apply / Save / ReLoad against the running options and the viewer settings file, and
// the removal of chosen studies on a worker thread. Every method but the worker's callback runs on the
// caller's (GUI) thread.
#pragma once

#include "service/settings/ViewerSettings.h"

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One row of the study list: one study of the tarn_studies view.
struct StudyListRow {
    std::string studyUid;
    std::string studyDate;
    std::string patientId;
    std::string patientName;
    std::string prefetchDate;
    std::string progress;
};

struct StudyListColumn {
    const char* title;
    int width;  // pixels at the window's smallest
    bool grows; // takes a share of a wider list, in proportion to its width
};

// The patient's id and name are the texts that get cut; the dates and the progress always fit.
inline constexpr std::array<StudyListColumn, 5> kStudyListColumns{{
    {"PID", 120, true},
    {"Name", 180, true},
    {"Study Date", 150, false},
    {"PreFetch Date", 150, false},
    {"Progress", 80, false},
}};

// The columns' widths in a list `available` pixels wide: each column has at least its own width, and what is
// beyond their sum is shared by the growing columns in proportion to their widths, to the last pixel.
std::array<int, 5> StudyListColumnWidths(int available);

// The texts a row shows, in the order of kStudyListColumns.
std::array<std::string, 5> StudyListCells(const StudyListRow& row);

// The three session properties as the service runs with them.
struct SessionProperties {
    int keepHours = 72;
    int onCallSeconds = 150;
    bool cacheUncompressed = false;
};

// The session properties as typed into the window, before the range check.
struct SessionPropertiesInput {
    std::string keepHours;
    std::string onCallSeconds;
    bool cacheUncompressed = false;
};

enum class SessionField { None, OnCallSeconds, KeepHours };

// The outcome of a range check: the first field that failed (checked in window order: on-call seconds, then
// keep hours) with the message to show, or the accepted values.
struct SessionCheck {
    bool ok = false;
    SessionField field = SessionField::None;
    std::string message;
    SessionProperties values;
};

enum class SaveOutcome { Saved, Refused, WriteFailed };

class CStatusController {
public:
    static constexpr const char* kRangeMessageCaption = "TarnPreFetchListener";
    static constexpr const char* kSaveFailedText = "Failed Saving Configuration";
    static constexpr const char* kSaveFailedCaption = "TarnPreFetch";

    // The settings are the service's document of the viewer settings file; they outlive the controller.
    explicit CStatusController(CTarnViewerLocalSettings& settings);
    // Waits for a removal that is still running.
    ~CStatusController();
    CStatusController(const CStatusController&) = delete;
    CStatusController& operator=(const CStatusController&) = delete;

    // The values the window shows: the running options at creation, then what OK, Apply, Save or ReLoad left.
    const SessionProperties& Values() const { return m_values; }

    // Every study of prefetch.db, in the view's order. Database errors are logged and end the list early.
    std::vector<StudyListRow> ListStudies() const;

    // The range check alone: whole numbers, on-call seconds 30..600, keep hours 1..240.
    static SessionCheck Check(const SessionPropertiesInput& input);
    // OK: checks and keeps the values for the window without giving them to the service.
    SessionCheck Store(const SessionPropertiesInput& input);
    // Apply: checks; only when that passed, the running service uses the values from now on.
    SessionCheck Apply(const SessionPropertiesInput& input);
    // Save: Apply, then the values are written into the viewer settings file, which keeps everything else.
    SaveOutcome Save(const SessionPropertiesInput& input, SessionCheck* check = nullptr);
    // ReLoad: reads the settings file again; when that worked its three values become the window's and the
    // running service's. False (values unchanged) when the file is missing or broken.
    bool Reload();

    // Removes the studies' rows and cache folders now, on the calling thread.
    static void RemoveStudies(const std::vector<std::string>& studyUids);
    // Removes them on a worker thread, so the window stays responsive while the database lock is busy;
    // whenDone runs on that worker afterwards. False (nothing started) for an empty list or while a removal
    // is still running.
    bool StartRemove(std::vector<std::string> studyUids, std::function<void()> whenDone);
    bool RemoveRunning() const;

private:
    void JoinRemoveWorker();

    CTarnViewerLocalSettings& m_settings;
    SessionProperties m_values;
    mutable std::mutex m_removeMutex;
    bool m_removeRunning = false;
    std::thread m_removeWorker;
};
