/*
 * Turns an action code into status text and a written/total sector pair into bar positions. The
 * tracker remembers the last non-zero total, so a new step range is requested only when the total
 * changes.
 */
#include "burn/disc/DiscWriteProgress.h"

#include "burn/disc/DiscRecordingSink.h"

std::string DiscWriteActionText(int action)
{
    switch (action) {
    case kActionValidatingMedia:
        return "Validating current media...";
    case kActionFormattingMedia:
        return "Formatting media...";
    case kActionInitializingHardware:
        return "Initializing hardware...";
    case kActionCalibratingPower:
        return "Optimizing laser intensity...";
    case kActionWritingData:
        return "";
    case kActionFinalization:
        return "Finalizing writing...";
    case kActionCompleted:
        return "Writing complete";
    case kActionVerifying:
        return "Verifying";
    default:
        return "Unknown Action [" + std::to_string(action) + "]";
    }
}

WriteProgressView WriteProgressTracker::UpdateWriteProgress(long long written, long long total)
{
    WriteProgressView view;
    if (total != 0 && total != m_lastTotal) {
        m_lastTotal = total;
        view.setStepRange = true;
        view.stepRangeMax = static_cast<int>(total);
    }
    view.stepPosition = static_cast<int>(written);
    const long long percent = total == 0 ? 0 : written * 100 / total;
    // Maps 0..100 percent onto 50..100 with integer division: 500 of 2000 sectors is 25 percent,
    // and 25 / 2 + 50 gives 62.
    view.totalPosition = static_cast<int>(percent / 2 + 50);
    if (written != 0 && total != 0) {
        view.statusText = "Progress: " + std::to_string(percent) + "%";
    }
    return view;
}
