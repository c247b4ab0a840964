// The burn dialog shown as a window on the GUI thread. The burn thread's calls are queued to the GUI thread
// and return at once; the window's user actions go back into the dialog's event queue.
#pragma once

#include "burn/dialog/BurnDialogView.h"

#include <memory>

class CBurnDialogWindow;

class QtBurnDialogView : public burn::IBurnDialogView {
public:
    QtBurnDialogView();
    ~QtBurnDialogView() override;

    void Open(std::shared_ptr<burn::CBurnDialogEvents> events) override;
    void Show(const burn::BurnDialogControls& controls) override;
    void MessageBox(const std::string& caption, const std::string& text) override;
    void Close() override;
    bool SavesOptions() const override { return true; }

    // The window while it is open; GUI thread only (for tests).
    CBurnDialogWindow* Window() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
