#include "annotation/framework/dialogs/AnnotationUi.h"

#include "common/Log.h"

namespace mervok::tarn::annotation {

MessageBoxAnswer CNullAnnotationUi::MessageBox(const std::string& text, MessageBoxButtons buttons,
                                               MessageBoxIcon icon)
{
    LogMessage("%s: %s", icon == MessageBoxIcon::Error ? "ERROR" : "WARNING", text.c_str());
    return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
}

DialogResult CNullAnnotationUi::RunInputBox(CTarnInputBox&)
{
    return DialogResult::Cancel;
}

DialogResult CNullAnnotationUi::RunLegLength(ChiroLegLength_Dlg&)
{
    return DialogResult::Cancel;
}

DialogResult CNullAnnotationUi::RunVertebraSelection(chiro_vertebra_selection_dlg&)
{
    return DialogResult::Cancel;
}

DialogResult CNullAnnotationUi::RunReport(CChiroAOOUTDlg&)
{
    return DialogResult::Cancel;
}

DialogResult CNullAnnotationUi::RunReport(CChiroNUCCAOUTDlg&)
{
    return DialogResult::Cancel;
}

DialogResult CNullAnnotationUi::RunReport(CChiroNUCCAOUTVDlg&)
{
    return DialogResult::Cancel;
}

DialogResult CNullAnnotationUi::RunReport(CChiroEPICOUTDlg&)
{
    return DialogResult::Cancel;
}

DialogResult CNullAnnotationUi::RunReport(CChiroEPICOUT_SDlg&)
{
    return DialogResult::Cancel;
}

DialogResult CNullAnnotationUi::RunReport(CChiroEPICOUT_ADlg&)
{
    return DialogResult::Cancel;
}

IAnnotationUi& AnnotationUiOrNull(IAnnotationUi* injected)
{
    static CNullAnnotationUi none;
    return injected ? *injected : none;
}

} // namespace mervok::tarn::annotation
