#include "ui/shell/QtServiceShell.h"

#include "common/Log.h"
#include "ui/status/PreFetchInterface.h"
#include "ui/tray/SystemTray.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <iostream>

QtServiceShell::QtServiceShell(bool headless) : m_headless(headless) {}

QtServiceShell::~QtServiceShell() = default;

void QtServiceShell::ShowErrorMessageBox(const std::string& text)
{
    if (m_headless) {
        LogMessage("ERROR: %s", text.c_str());
        std::cerr << text << std::endl;
        return;
    }
    QMessageBox::critical(nullptr, QStringLiteral("TarnPreFetchListener"), QString::fromStdString(text),
                          QMessageBox::Ok);
}

void QtServiceShell::CreateMainWindow(CTarnViewerLocalSettings& settings)
{
    if (m_headless) {
        LogMessage("WARNING: No system tray available, running without a tray icon");
        return;
    }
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

void QtServiceShell::ShowInterface()
{
    if (m_dialog)
        m_dialog->ShowInterface();
    else
        LogMessage("INFO: Interface requested, no display");
}
