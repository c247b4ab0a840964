// How the burn dialog's logic reaches whatever shows it: a window on the GUI thread or the log. Every call
// comes from the burn thread and returns at once; the view hands the user's actions back through the
// dialog's event queue.
#pragma once

#include "burn/dialog/BurnDialogControls.h"
#include "burn/dialog/BurnDialogEvents.h"

#include <memory>
#include <string>

namespace burn {

class IBurnDialogView {
public:
    virtual ~IBurnDialogView() = default;
    // The dialog is initialised: show it; the user's actions go to the queue from now on.
    virtual void Open(std::shared_ptr<CBurnDialogEvents> events) = 0;
    // The controls after a change (the dialog's values transferred into its controls).
    virtual void Show(const BurnDialogControls& controls) = 0;
    // A message box with an OK button; the dialog does not wait for it.
    virtual void MessageBox(const std::string& caption, const std::string& text) = 0;
    // The dialog has ended; nothing more is shown.
    virtual void Close() = 0;
    // Whether START keeps the user's choices in the options file for the next job.
    virtual bool SavesOptions() const = 0;
};

} // namespace burn
