// A recording sink that keeps everything it is told, in order, and can note the drive's state when the
// outcome arrives.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "burn/disc/DiscRecordingSink.h"

struct RecordingSinkLog : IDiscRecordingSink {
    std::vector<std::string> statuses;
    std::vector<std::pair<int, burn_progress_t>> updates;
    std::vector<std::string> errorBoxes;
    std::vector<std::pair<int, std::string>> outcomes;
    // Called when the outcome arrives, before it is stored.
    std::function<void()> onFinished;

    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    void OnImapiUpdate(int action, const burn_progress_t& progress) override { updates.emplace_back(action, progress); }
    void ShowErrorBox(const std::string& text) override { errorBoxes.push_back(text); }
    void RecordingFinished(int code, const std::string& text) override
    {
        if (onFinished) {
            onFinished();
        }
        outcomes.emplace_back(code, text);
    }
};
