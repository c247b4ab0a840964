// The one way the annotation tools reach the user: the modal input, selection and report dialogs, and
// message boxes. The program with a display injects the Qt implementation; without one (the disc burning
// path) nothing is injected and the null implementation answers instead, opening nothing.
#pragma once

#include "annotation/framework/dialogs/ChiroReportDialogs.h"
#include "annotation/framework/dialogs/InputDialogs.h"

#include <string>

namespace mervok::tarn::annotation {

enum class DialogResult { Ok = IDOK, Cancel = IDCANCEL };

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { None, Information, Question, Warning, Error };
enum class MessageBoxAnswer { Ok, Yes, No };

class IAnnotationUi {
public:
    virtual ~IAnnotationUi() = default;

    // Runs the dialog modally on its preset members. After Ok the caller reads the members; after Cancel
    // they are exactly as they were before the run, whatever was typed or clicked.
    DialogResult DoModal(CTarnInputBox& dialog) { return Guarded(dialog, &IAnnotationUi::RunInputBox); }
    DialogResult DoModal(ChiroLegLength_Dlg& dialog) { return Guarded(dialog, &IAnnotationUi::RunLegLength); }
    DialogResult DoModal(chiro_vertebra_selection_dlg& dialog)
    {
        return Guarded(dialog, &IAnnotationUi::RunVertebraSelection);
    }
    DialogResult DoModal(CChiroAOOUTDlg& dialog) { return Guarded(dialog, &IAnnotationUi::RunReport); }
    DialogResult DoModal(CChiroNUCCAOUTDlg& dialog) { return Guarded(dialog, &IAnnotationUi::RunReport); }
    DialogResult DoModal(CChiroNUCCAOUTVDlg& dialog) { return Guarded(dialog, &IAnnotationUi::RunReport); }
    DialogResult DoModal(CChiroEPICOUTDlg& dialog) { return Guarded(dialog, &IAnnotationUi::RunReport); }
    DialogResult DoModal(CChiroEPICOUT_SDlg& dialog) { return Guarded(dialog, &IAnnotationUi::RunReport); }
    DialogResult DoModal(CChiroEPICOUT_ADlg& dialog) { return Guarded(dialog, &IAnnotationUi::RunReport); }

    // A modal message box; the answer is the button pressed.
    virtual MessageBoxAnswer MessageBox(const std::string& text, MessageBoxButtons buttons, MessageBoxIcon icon) = 0;

protected:
    virtual DialogResult RunInputBox(CTarnInputBox& dialog) = 0;
    virtual DialogResult RunLegLength(ChiroLegLength_Dlg& dialog) = 0;
    virtual DialogResult RunVertebraSelection(chiro_vertebra_selection_dlg& dialog) = 0;
    virtual DialogResult RunReport(CChiroAOOUTDlg& dialog) = 0;
    virtual DialogResult RunReport(CChiroNUCCAOUTDlg& dialog) = 0;
    virtual DialogResult RunReport(CChiroNUCCAOUTVDlg& dialog) = 0;
    virtual DialogResult RunReport(CChiroEPICOUTDlg& dialog) = 0;
    virtual DialogResult RunReport(CChiroEPICOUT_SDlg& dialog) = 0;
    virtual DialogResult RunReport(CChiroEPICOUT_ADlg& dialog) = 0;

private:
    template <typename Dialog>
    DialogResult Guarded(Dialog& dialog, DialogResult (IAnnotationUi::*run)(Dialog&))
    {
        const Dialog before = dialog;
        const DialogResult result = (this->*run)(dialog);
        if (result != DialogResult::Ok)
            dialog = before;
        return result;
    }
};

// Opens nothing: every dialog ends with Cancel, and a message box is written to the log and answered with
// its default button (OK, or Yes of Yes/No).
class CNullAnnotationUi : public IAnnotationUi {
public:
    MessageBoxAnswer MessageBox(const std::string& text, MessageBoxButtons buttons, MessageBoxIcon icon) override;

protected:
    DialogResult RunInputBox(CTarnInputBox& dialog) override;
    DialogResult RunLegLength(ChiroLegLength_Dlg& dialog) override;
    DialogResult RunVertebraSelection(chiro_vertebra_selection_dlg& dialog) override;
    DialogResult RunReport(CChiroAOOUTDlg& dialog) override;
    DialogResult RunReport(CChiroNUCCAOUTDlg& dialog) override;
    DialogResult RunReport(CChiroNUCCAOUTVDlg& dialog) override;
    DialogResult RunReport(CChiroEPICOUTDlg& dialog) override;
    DialogResult RunReport(CChiroEPICOUT_SDlg& dialog) override;
    DialogResult RunReport(CChiroEPICOUT_ADlg& dialog) override;
};

// The interface a tool talks to: the injected one, or the null one when none was injected.
IAnnotationUi& AnnotationUiOrNull(IAnnotationUi* injected);

} // namespace mervok::tarn::annotation
