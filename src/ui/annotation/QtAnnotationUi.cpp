#include "ui/annotation/QtAnnotationUi.h"

#include "ui/annotation/InputDialogViews.h"
#include "ui/annotation/ReportDialogViews.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

using namespace mervok::tarn::annotation;

namespace {

// Runs the function on the GUI thread and gives its result.
template <typename Function>
auto OnGuiThread(Function function) -> decltype(function())
{
    if (QThread::currentThread() == qApp->thread())
        return function();
    decltype(function()) result{};
    QMetaObject::invokeMethod(qApp, function, Qt::BlockingQueuedConnection, &result);
    return result;
}

QMessageBox::Icon QtIcon(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::Information:
        return QMessageBox::Information;
    case MessageBoxIcon::Question:
        return QMessageBox::Question;
    case MessageBoxIcon::Warning:
        return QMessageBox::Warning;
    case MessageBoxIcon::Error:
        return QMessageBox::Critical;
    case MessageBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QtAnnotationUi::QtAnnotationUi(QWidget* parent) : m_parent(parent) {}

template <typename View, typename Dialog>
DialogResult QtAnnotationUi::Exec(Dialog& dialog)
{
    return OnGuiThread([this, &dialog] {
        View view(dialog, m_parent.data());
        return view.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    });
}

MessageBoxAnswer QtAnnotationUi::MessageBox(const std::string& text, MessageBoxButtons buttons, MessageBoxIcon icon)
{
    return OnGuiThread([&] {
        const bool yesNo = buttons == MessageBoxButtons::YesNo;
        QMessageBox box(QtIcon(icon), QString::fromLatin1(CAnnotationDialogView::kMessageCaption),
                        QString::fromStdString(text),
                        yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::StandardButtons(QMessageBox::Ok),
                        m_parent.data());
        box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
        const int answer = box.exec();
        if (!yesNo)
            return MessageBoxAnswer::Ok;
        return answer == QMessageBox::Yes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
    });
}

DialogResult QtAnnotationUi::RunInputBox(CTarnInputBox& dialog)
{
    return Exec<CTarnInputBoxView>(dialog);
}

DialogResult QtAnnotationUi::RunLegLength(ChiroLegLength_Dlg& dialog)
{
    return Exec<ChiroLegLengthView>(dialog);
}

DialogResult QtAnnotationUi::RunVertebraSelection(chiro_vertebra_selection_dlg& dialog)
{
    return Exec<ChiroVertebraSelectionView>(dialog);
}

DialogResult QtAnnotationUi::RunReport(CChiroAOOUTDlg& dialog)
{
    return Exec<CChiroAOOUTView>(dialog);
}

DialogResult QtAnnotationUi::RunReport(CChiroNUCCAOUTDlg& dialog)
{
    return Exec<CChiroNUCCAOUTView>(dialog);
}

DialogResult QtAnnotationUi::RunReport(CChiroNUCCAOUTVDlg& dialog)
{
    return Exec<CChiroNUCCAOUTVView>(dialog);
}

DialogResult QtAnnotationUi::RunReport(CChiroEPICOUTDlg& dialog)
{
    return Exec<CChiroEPICOUTView>(dialog);
}

DialogResult QtAnnotationUi::RunReport(CChiroEPICOUT_SDlg& dialog)
{
    return Exec<CChiroEPICOUT_SView>(dialog);
}

DialogResult QtAnnotationUi::RunReport(CChiroEPICOUT_ADlg& dialog)
{
    return Exec<CChiroEPICOUT_AView>(dialog);
}
