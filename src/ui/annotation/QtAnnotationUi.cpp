/*
 * Runs annotation dialogs and message boxes for callers on whatever thread they are. Run picks the
 * window class that fits the model's runtime type, executes it modally and reduces the outcome to
 * Ok or Cancel; MessageBox does the same with a standard Qt box. Both go through one helper that
 * moves the work to the GUI thread and holds the caller until the answer is there.
 */
#include "ui/annotation/QtAnnotationUi.h"

#include "ui/annotation/InputDialogViews.h"
#include "ui/annotation/ReportDialogViews.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <stdexcept>
#include <typeinfo>

using namespace mervok::tarn::annotation;

namespace {

// Runs the function on the GUI thread and gives its result.
template <typename Function>
auto OnGuiThread(Function function) -> decltype(function())
{
    // A blocking queued call to the thread it is made from would deadlock, so the GUI thread calls
    // the function directly.
    if (QThread::currentThread() == qApp->thread())
        return function();
    decltype(function()) result{};
    // The caller stays blocked until the function has run, so references to its local variables
    // remain valid. The GUI thread must be processing events, and the caller must not hold a lock
    // that thread needs.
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

template <typename View, typename Dialog>
std::unique_ptr<CAnnotationDialogView> ViewOf(CDialogModel& dialog, QWidget* parent)
{
    // The cast gives null for a model of another type, which tells MakeView to try the next
    // window.
    auto* typed = dynamic_cast<Dialog*>(&dialog);
    return typed ? std::make_unique<View>(*typed, parent) : nullptr;
}

} // namespace

// The QPointer turns null when the parent widget is destroyed; later windows then open without a
// parent.
QtAnnotationUi::QtAnnotationUi(QWidget* parent) : m_parent(parent) {}

std::unique_ptr<CAnnotationDialogView> QtAnnotationUi::MakeView(CDialogModel& dialog, QWidget* parent)
{
    using Maker = std::unique_ptr<CAnnotationDialogView> (*)(CDialogModel&, QWidget*);
    // The first match wins, and a cast also matches derived types: if one dialog model derives
    // from another, the derived one must stand first. A new dialog needs an entry here.
    for (Maker make :
         {&ViewOf<CTarnInputBoxView, CTarnInputBox>, &ViewOf<ChiroLegLengthView, ChiroLegLength_Dlg>,
          &ViewOf<ChiroVertebraSelectionView, chiro_vertebra_selection_dlg>, &ViewOf<CChiroAOOUTView, CChiroAOOUTDlg>,
          &ViewOf<CChiroNUCCAOUTView, CChiroNUCCAOUTDlg>, &ViewOf<CChiroNUCCAOUTVView, CChiroNUCCAOUTVDlg>,
          &ViewOf<CChiroEPICOUTView, CChiroEPICOUTDlg>, &ViewOf<CChiroEPICOUT_SView, CChiroEPICOUT_SDlg>,
          &ViewOf<CChiroEPICOUT_AView, CChiroEPICOUT_ADlg>}) {
        if (std::unique_ptr<CAnnotationDialogView> view = make(dialog, parent))
            return view;
    }
    throw std::invalid_argument(std::string("no window for the dialog ") + typeid(dialog).name());
}

DialogResult QtAnnotationUi::Run(CDialogModel& dialog)
{
    return OnGuiThread([this, &dialog] {
        // The window is gone when Run returns, so the caller reads the entries from the model.
        // Edits reached it as they were typed, and the view does not undo them on Cancel.
        const std::unique_ptr<CAnnotationDialogView> view = MakeView(dialog, m_parent.data());
        return view->exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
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
        // Anything but Yes counts as No, including closing the box with Escape.
        return answer == QMessageBox::Yes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
    });
}
