// The one way the annotation tools reach the user: the modal input, selection and report dialogs, and
// message boxes. One injection point serves every tool: the program with a display injects the Qt
// implementation; without one (the disc burning path) nothing is injected and the null implementation
// answers instead, opening nothing.
#pragma once

#include "annotation/framework/dialogs/ChiroReportDialogs.h"
#include "annotation/framework/dialogs/InputDialogs.h"

#include <string>
#include <type_traits>

namespace mervok::tarn::annotation {

enum class DialogResult { Ok = IDOK, Cancel = IDCANCEL };

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { None, Information, Question, Warning, Error };
enum class MessageBoxAnswer { Ok, Yes, No };

class IAnnotationUi {
public:
    virtual ~IAnnotationUi() = default;

    // Runs the dialog (one of the input, selection and report dialogs) modally on its preset members. After
    // Ok the caller reads the members; after Cancel they are exactly as they were before the run, whatever
    // was typed or clicked.
    template <typename Dialog>
    DialogResult DoModal(Dialog& dialog)
    {
        static_assert(std::is_base_of_v<CDialogModel, Dialog>);
        const Dialog before = dialog;
        const DialogResult result = Run(dialog);
        if (result != DialogResult::Ok)
            dialog = before;
        return result;
    }

    // A modal message box; the answer is the button pressed.
    virtual MessageBoxAnswer MessageBox(const std::string& text, MessageBoxButtons buttons, MessageBoxIcon icon) = 0;

protected:
    // Shows the dialog and lets the user work in it until OK (accepted entries) or Cancel.
    virtual DialogResult Run(CDialogModel& dialog) = 0;
};

// Opens nothing: every dialog ends with Cancel, and a message box is written to the log and answered with
// its default button (OK, or Yes of Yes/No).
class CNullAnnotationUi : public IAnnotationUi {
public:
    MessageBoxAnswer MessageBox(const std::string& text, MessageBoxButtons buttons, MessageBoxIcon icon) override;

protected:
    DialogResult Run(CDialogModel& dialog) override;
};

// The one interface every annotation tool talks to: the injected one, or the null one when none is.
IAnnotationUi& AnnotationUi();
// Makes the interface the one every tool uses from now on (none: the null one again) and gives the one it
// replaces. The interface must outlive its injection; the program injects once, before any tool runs.
IAnnotationUi* InjectAnnotationUi(IAnnotationUi* ui);

} // namespace mervok::tarn::annotation
