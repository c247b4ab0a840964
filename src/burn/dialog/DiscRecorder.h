// The seam between the burn dialog and the disc recording: the dialog runs one recording per BURN on a
// worker thread it owns, and the recording reports only through the target below.
#pragma once

#include "burn/dialog/BurnDialogEvents.h"

#include <memory>
#include <string>

namespace burn {

// What the recording worker uses of the dialog. Every call may come from the worker's thread.
class IBurnRecordingTarget {
public:
    virtual ~IBurnRecordingTarget() = default;
    // The folder whose file set is recorded, and the disc's volume name.
    virtual std::string RecordedFolder() const = 0;
    virtual std::string VolumeName() const = 0;
    // Posts one of the job's messages (the final 1029 with its code and text, or a status text with 1031).
    virtual void PostJobMessage(int message, int code, std::string text) = 0;
    // Posts one progress event of the write; false when the write is to be cancelled.
    virtual bool Progress(int action, const BurnProgress& progress) = 0;
    // An error message box with an OK button; not waited for.
    virtual void ErrorBox(const std::string& text) = 0;
};

class IDiscRecorder {
public:
    virtual ~IDiscRecorder() = default;
    // Records the file set; ends with exactly one final 1029 (code 3 or 4 with a text, or 100).
    virtual void BurnDisc(IBurnRecordingTarget& target) = 0;
};

} // namespace burn
