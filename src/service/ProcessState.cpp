#include "service/ProcessState.h"

std::string PickerChosenFolder;
std::vector<std::string> PickerChosenNames;

std::mutex DatabaseLock;
std::shared_ptr<Database> PrefetchDatabase;

std::mutex PauseLock;
bool PauseFlag = false;
bool BurnPauseFlag = false;
int PausedPasses = 0;

std::atomic<int> OptionKeepHours{72};
std::atomic<int> OptionOnCallSeconds{150};
std::atomic<bool> OptionCacheUncompressed{false};
std::string ViewerCacheFolder;

std::atomic<bool> StartedForCommand{false};

CWakeSignal PrefetchWake;
CWakeSignal LoadWake;
