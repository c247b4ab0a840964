// State of the service shared by its threads for the whole life of the process. Each object says
// which lock guards it; the lock order is OnCallLock -> DatabaseLock -> image queue -> InWorkLock,
// and PauseLock is always taken alone.
#pragma once

#include "common/Threads.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Database;

// The folder-and-file picker's choices of disc burning.
extern std::string PickerChosenFolder;
extern std::vector<std::string> PickerChosenNames;

// Held around every group of statements on prefetch.db, a whole transaction and a whole transfer import.
extern std::mutex DatabaseLock;
// The one database on prefetch.db, from service start to exit.
extern std::shared_ptr<Database> PrefetchDatabase;

// Downloads are paused while either cause holds: the user's pause/resume and the burn thread's burning.
extern std::mutex PauseLock;
extern bool PauseFlag;     // the user's pause (and the brief holds of status/fullstatus/remove)
extern bool BurnPauseFlag; // set by the burn thread for the time it burns
// Set while the burning job's dialog only waits for its user (to start, retry or close): the burn pause then
// lasts no longer than the user's pause does, so a dialog left open never stops the prefetch for good.
extern bool BurnPauseWaiting;
extern int PausedPasses;   // load-thread passes while the user's pause held
extern int BurnWaitPasses; // load-thread passes while the burn pause held for a waiting dialog

// Options copied from the viewer settings at start; read at each use so a change applies at once.
extern std::atomic<int> OptionKeepHours;
extern std::atomic<int> OptionOnCallSeconds;
extern std::atomic<bool> OptionCacheUncompressed;
// The viewer cache folder, ending in '/'; set once per start before any reader runs.
extern std::string ViewerCacheFolder;

// Set when this process was started with a URL it had to carry out itself.
extern std::atomic<bool> StartedForCommand;

// New work for the prefetch thread (a URL listed) and for the load thread (image rows committed): each starts its
// next pass at once instead of at the end of its interval.
extern CWakeSignal PrefetchWake;
extern CWakeSignal LoadWake;

// One second of the service's fixed waits (the load thread's passes, the on-call thread's interval).
// A test run shortens it through TARN_TEST_SECOND_MS, so that a wait of minutes takes seconds; otherwise it
// is a second.
std::chrono::milliseconds ServiceSecond();
