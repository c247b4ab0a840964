#include "ui/burn/QtBurnDialogView.h"

#include "ui/burn/BurnDialogWindow.h"
#include "ui/burn/SelectDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

// What the queued calls share; touched only on the GUI thread.
struct QtBurnDialogView::Shared {
    QPointer<CBurnDialogWindow> window;
};

namespace {

template <typename Function>
void OnGuiThread(Function function)
{
    QMetaObject::invokeMethod(qApp, std::move(function), Qt::QueuedConnection);
}

} // namespace

QtBurnDialogView::QtBurnDialogView() : m_shared(std::make_shared<Shared>()) {}

QtBurnDialogView::~QtBurnDialogView() = default;

void QtBurnDialogView::Open(std::shared_ptr<burn::CBurnDialogEvents> events)
{
    OnGuiThread([shared = m_shared, events] {
        auto* window = new CBurnDialogWindow([events](burn::BurnDialogEvent event) { events->Post(std::move(event)); },
                                             &CSelectDialog::Browse);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        shared->window = window;
        window->show();
        window->raise();
        window->activateWindow();
    });
}

void QtBurnDialogView::Show(const burn::BurnDialogControls& controls)
{
    OnGuiThread([shared = m_shared, controls] {
        if (shared->window)
            shared->window->Apply(controls);
    });
}

void QtBurnDialogView::MessageBox(const std::string& caption, const std::string& text)
{
    OnGuiThread([shared = m_shared, caption, text] {
        auto* box = new QMessageBox(caption == "Error" ? QMessageBox::Critical : QMessageBox::Warning,
                                    QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                                    shared->window.data());
        box->setObjectName(QStringLiteral("burnMessageBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Modal for the whole program, as a message box is: open() would tie it to the burn window only, and to
        // nothing at all when that window is gone. show() returns at once, so the dialog's thread never waits.
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
    });
}

void QtBurnDialogView::Close()
{
    OnGuiThread([shared = m_shared] {
        if (shared->window)
            shared->window->deleteLater();
        shared->window.clear();
    });
}

CBurnDialogWindow* QtBurnDialogView::Window() const
{
    return m_shared->window.data();
}
