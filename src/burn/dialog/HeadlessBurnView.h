// The burn dialog without a display: the job starts on its own with the options as loaded, message boxes are
// answered with OK, and the dialog closes once the job is over; what the dialog shows is in the log already.
// The options file is left as it is.
#pragma once

#include "burn/dialog/BurnDialogView.h"

#include <mutex>

namespace burn {

class HeadlessBurnView : public IBurnDialogView {
public:
    void Open(std::shared_ptr<CBurnDialogEvents> events) override;
    void Show(const BurnDialogControls& controls) override;
    void MessageBox(const std::string& caption, const std::string& text) override;
    void Close() override;
    bool SavesOptions() const override { return false; }

private:
    void Post(BurnDialogEvent::Kind kind);

    std::mutex m_mutex;
    std::shared_ptr<CBurnDialogEvents> m_events;
    bool m_started = false;
    bool m_closing = false;
};

} // namespace burn
