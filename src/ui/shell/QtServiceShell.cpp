#include "ui/shell/QtServiceShell.h"

#include "common/Log.h"
#include "ui/status/PreFetchInterface.h"
#include "ui/tray/SystemTray.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QSocketNotifier>

QtServiceShell::QtServiceShell() = default;

QtServiceShell::~QtServiceShell() = default;

void QtServiceShell::ShowErrorMessageBox(const std::string& text)
{
    QMessageBox::critical(nullptr, QStringLiteral("TarnPreFetchListener"), QString::fromStdString(text),
                          QMessageBox::Ok);
}

void QtServiceShell::CreateMainWindow(CTarnViewerLocalSettings& settings)
{
    m_dialog = std::make_unique<PreFetchInterface>(settings, [this] { PostQuit(); });
    PreFetchInterface* dialog = m_dialog.get();
    m_tray = std::make_unique<CSystemTray>(CSystemTray::Commands{
        [dialog] { dialog->ShowInterface(); }, [dialog] { dialog->ShowAbout(); }, [dialog] { dialog->Close(); }});
    // Without a notification area the service runs on; "interface" still opens the window.
    if (!m_tray->Create())
        LogMessage("WARNING: No system tray available, running without a tray icon");
}

void QtServiceShell::DestroyMainWindow()
{
    if (m_tray)
        m_tray->RemoveIcon();
    m_tray.reset();
    m_dialog.reset();
}

void QtServiceShell::PostQuit()
{
    // exit, not quit: quit first asks every window to close, and a window that waits for its user (the burn
    // dialog refuses the close box while its job decides) would turn the service's end down. The shutdown
    // that follows the main loop cancels a running burn job and closes its dialog.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void QtServiceShell::PostShowInterface()
{
    QMetaObject::invokeMethod(
        this, [this] { ShowInterface(); }, Qt::QueuedConnection);
}

void QtServiceShell::RunMainLoop(int stopSignalFd)
{
    QSocketNotifier stopSignal(stopSignalFd, QSocketNotifier::Read);
    QObject::connect(&stopSignal, &QSocketNotifier::activated, this, [this] { PostQuit(); });
    QApplication::exec();
}

void QtServiceShell::ShowInterface()
{
    if (m_dialog)
        m_dialog->ShowInterface();
    else
        LogMessage("INFO: Interface requested, no display");
}
