/*
 * Defines the objects the service's threads share, with the option values that hold until settings
 * replace them, and works out the length of the service's second.
 */
#include "service/ProcessState.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

std::string PickerChosenFolder;
std::vector<std::string> PickerChosenNames;

std::mutex DatabaseLock;
std::shared_ptr<Database> PrefetchDatabase;

std::mutex PauseLock;
bool PauseFlag = false;
bool BurnPauseFlag = false;
bool BurnPauseWaiting = false;
int PausedPasses = 0;
int BurnWaitPasses = 0;

std::atomic<int> OptionKeepHours{72};
std::atomic<int> OptionOnCallSeconds{150};
std::atomic<bool> OptionCacheUncompressed{false};
std::string ViewerCacheFolder;

std::atomic<bool> StartedForCommand{false};

CWakeSignal PrefetchWake;
CWakeSignal LoadWake;

std::chrono::milliseconds ServiceSecond()
{
    // Worked out once, at the first call; later changes to the environment have no effect.
    static const std::chrono::milliseconds second = [] {
        const char* text = std::getenv("TARN_TEST_SECOND_MS");
        int milliseconds = 0;
        if (text && *text) {
            const char* end = text + std::strlen(text);
            auto [last, error] = std::from_chars(text, end, milliseconds);
            // The whole text must be a number from 1 to 1000: "50" gives 50 ms, while "50ms", "0"
            // and "2000" fall back to 1000.
            if (error == std::errc() && last == end && milliseconds >= 1 && milliseconds <= 1000)
                return std::chrono::milliseconds(milliseconds);
        }
        return std::chrono::milliseconds(1000);
    }();
    return second;
}
