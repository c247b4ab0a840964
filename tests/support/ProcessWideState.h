// The service's process-wide state (flags, queues, options, the prefetch database, the cache folder and the log)
// put back as a fresh process has it, the log started where every test reads it. Every test that touches that
// state starts from here, and leaves it here, so the tests of one executable pass in any order when run as one
// process. Header-only: only executables that link the service include it.
#pragma once

#include "service/ProcessState.h"
#include "service/load/ImageQueue.h"
#include "service/oncall/OnCall.h"
#include "service/queues/BurnQueue.h"
#include "service/queues/ScanList.h"
#include "support/LogCapture.h"

#include <mutex>

inline void ResetProcessWideState()
{
    // The log starts once per process; started here, in a folder that outlives every test, a service a test
    // starts never starts it in that test's own folder, gone by the time a later test reads the log.
    StartProcessLog();
    {
        std::lock_guard lock(PauseLock);
        PauseFlag = false;
        BurnPauseFlag = false;
        BurnPauseWaiting = false;
        PausedPasses = 0;
        BurnWaitPasses = 0;
    }
    while (!TCDBurnQueue.empty())
        TCDBurnQueue.pop_front();
    while (!ScanRequestList.Empty())
        ScanRequestList.PopScanRequest();
    ImageQueue.Replace({});
    {
        std::lock_guard lock(InWorkLock);
        InWorkIds.clear();
    }
    {
        std::lock_guard lock(OnCallLock);
        OnCallURL.clear();
    }
    OnCallWake = false;
    PickerChosenFolder.clear();
    PickerChosenNames.clear();
    OptionKeepHours = 72;
    OptionOnCallSeconds = 150;
    OptionCacheUncompressed = false;
    StartedForCommand = false;
    PrefetchDatabase.reset();
    ViewerCacheFolder.clear();
}

// Puts the state back when constructed and again when destroyed: a member of a test fixture.
class ProcessWideStateReset {
public:
    ProcessWideStateReset() { ResetProcessWideState(); }
    ~ProcessWideStateReset() { ResetProcessWideState(); }
    ProcessWideStateReset(const ProcessWideStateReset&) = delete;
    ProcessWideStateReset& operator=(const ProcessWideStateReset&) = delete;
};
