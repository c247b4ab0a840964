// A burn job without a window for tests: records every message it is sent.
#pragma once

#include "burn/job/BurnJob.h"

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

// Callers may send messages from any thread, since writers and readers take the same lock.
class RecordingBurnJob : public mervok::tarn::ccd_burn_dlg_interface {
public:
    using Message = std::tuple<int, int, std::string>;
    // StopImageLoad runs here because the lock and both vectors still exist; they are destroyed
    // before the base class destructor starts.
    ~RecordingBurnJob() override { StopImageLoad(); }
    void Notify(int messageId, int code, std::string text) override
    {
        std::lock_guard lock(m_lock);
        m_messages.emplace_back(messageId, code, std::move(text));
    }
    void ShowFailureMessage(const std::string& text) override
    {
        std::lock_guard lock(m_lock);
        m_failureMessages.push_back(text);
    }
    // The copy is made under the lock, so a test can walk it while more messages arrive.
    std::vector<Message> Messages()
    {
        std::lock_guard lock(m_lock);
        return m_messages;
    }
    std::vector<std::string> FailureMessages()
    {
        std::lock_guard lock(m_lock);
        return m_failureMessages;
    }

private:
    std::mutex m_lock;
    std::vector<Message> m_messages;
    std::vector<std::string> m_failureMessages;
};
