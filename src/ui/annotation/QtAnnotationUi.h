// The annotation tools' dialogs and message boxes as Qt windows. Each dialog runs modally on the GUI thread;
// a call from another thread waits there until the user has closed it.
#pragma once

#include "annotation/framework/dialogs/AnnotationUi.h"

#include <QPointer>
#include <QWidget>

class QtAnnotationUi : public mervok::tarn::annotation::IAnnotationUi {
public:
    explicit QtAnnotationUi(QWidget* parent = nullptr);

    mervok::tarn::annotation::MessageBoxAnswer MessageBox(const std::string& text,
                                                          mervok::tarn::annotation::MessageBoxButtons buttons,
                                                          mervok::tarn::annotation::MessageBoxIcon icon) override;

protected:
    using DialogResult = mervok::tarn::annotation::DialogResult;

    DialogResult RunInputBox(mervok::tarn::annotation::CTarnInputBox& dialog) override;
    DialogResult RunLegLength(mervok::tarn::annotation::ChiroLegLength_Dlg& dialog) override;
    DialogResult RunVertebraSelection(mervok::tarn::annotation::chiro_vertebra_selection_dlg& dialog) override;
    DialogResult RunReport(mervok::tarn::annotation::CChiroAOOUTDlg& dialog) override;
    DialogResult RunReport(mervok::tarn::annotation::CChiroNUCCAOUTDlg& dialog) override;
    DialogResult RunReport(mervok::tarn::annotation::CChiroNUCCAOUTVDlg& dialog) override;
    DialogResult RunReport(mervok::tarn::annotation::CChiroEPICOUTDlg& dialog) override;
    DialogResult RunReport(mervok::tarn::annotation::CChiroEPICOUT_SDlg& dialog) override;
    DialogResult RunReport(mervok::tarn::annotation::CChiroEPICOUT_ADlg& dialog) override;

private:
    template <typename View, typename Dialog>
    DialogResult Exec(Dialog& dialog);

    QPointer<QWidget> m_parent;
};
