// How write events show on the burn dialog: the status text of each action and the progress bars.
#pragma once

#include <string>

// "Validating current media..." and the others; empty for writing (its progress shows on the bars).
std::string DiscWriteActionText(int action);

// What the dialog's bars and status line show for one written/total sectors event.
struct WriteProgressView {
    bool setStepRange = false; // set the step bar's range to 0..stepRangeMax first
    int stepRangeMax = 0;
    int stepPosition = 0;
    int totalPosition = 0;  // recording fills the total bar's second half: 50..100
    std::string statusText; // "Progress: N%", or empty when nothing is shown
};

// Keeps the last total that set a range, for one recording.
class WriteProgressTracker {
public:
    WriteProgressView UpdateWriteProgress(long long written, long long total);

private:
    long long m_lastTotal = 0;
};
