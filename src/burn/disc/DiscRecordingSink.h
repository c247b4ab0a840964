// What a disc recording reports back to its owner (the burn dialog): status texts, write progress,
// error boxes and the final outcome. Called on the recording worker's thread; implementations post
// to their own thread and return at once, so a recording never waits for the dialog.
#pragma once

#include <cstdint>
#include <string>

// The write actions a recording goes through, in the numbering the dialog's status texts use.
enum DiscWriteAction : int {
    kActionValidatingMedia = 0,
    kActionFormattingMedia = 1,
    kActionInitializingHardware = 2,
    kActionCalibratingPower = 3,
    kActionWritingData = 4,
    kActionFinalization = 5,
    kActionCompleted = 6,
    kActionVerifying = 7,
};

// One progress event of a write; all 0 unless filled. Times for writing and finalisation,
// sector and buffer figures for writing.
struct burn_progress_t {
    std::int32_t elapsedTime = 0;
    std::int32_t remainingTime = 0;
    std::int32_t totalTime = 0;
    std::int32_t startLba = 0;
    std::int32_t sectorCount = 0;
    std::int32_t lastReadLba = 0;
    std::int32_t lastWrittenLba = 0;
    std::int32_t totalSystemBuffer = 0;
    std::int32_t usedSystemBuffer = 0;
    std::int32_t freeSystemBuffer = 0;
};

// The outcome codes of a recording (sent with the job's "job over" message).
constexpr int kRecordingFailed = 3;
// No writer or no disc: the user may insert a disc and start the recording again.
constexpr int kRecordingRetry = 4;
constexpr int kRecordingWritten = 100;

class IDiscRecordingSink {
public:
    virtual ~IDiscRecordingSink() = default;
    // A text for the dialog's status line.
    virtual void ShowStatus(const std::string& text) = 0;
    // One write event: the action and its progress record.
    virtual void OnImapiUpdate(int action, const burn_progress_t& progress) = 0;
    // An error the dialog shows in a message box (the worker never shows one itself).
    virtual void ShowErrorBox(const std::string& text) = 0;
    // The recording has ended: kRecordingWritten (empty text), kRecordingRetry or kRecordingFailed with its text.
    // Sent exactly once per recording, as the recording's last call.
    virtual void RecordingFinished(int code, const std::string& text) = 0;
};
