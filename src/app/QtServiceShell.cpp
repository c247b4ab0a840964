/*
 * Shows errors and passes requests to the Qt main thread, falling back to the log where there is
 * no display. The Post methods queue their work for the event loop instead of running it in the
 * caller.
 */
#include "QtServiceShell.h"

#include "common/Log.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QSystemTrayIcon>
#include <iostream>

QtServiceShell::QtServiceShell(bool headless) : m_headless(headless) {}

void QtServiceShell::ShowErrorMessageBox(const std::string& text)
{
    // A message box needs a display and blocks until someone closes it, so a headless run writes
    // the text to the log and stderr.
    if (m_headless) {
        LogMessage("ERROR: %s", text.c_str());
        std::cerr << text << std::endl;
        return;
    }
    QMessageBox::critical(nullptr, QStringLiteral("TarnPreFetchListener"), QString::fromStdString(text),
                          QMessageBox::Ok);
}

void QtServiceShell::CreateMainWindow()
{
    if (m_headless || !QSystemTrayIcon::isSystemTrayAvailable())
        LogMessage("WARNING: No system tray available, running without a tray icon");
}

void QtServiceShell::DestroyMainWindow() {}

void QtServiceShell::PostQuit()
{
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void QtServiceShell::PostShowInterface()
{
    // Bound to this object, the call runs in the thread the object lives in.
    QMetaObject::invokeMethod(this, [this] { ShowInterface(); }, Qt::QueuedConnection);
}

void QtServiceShell::ShowInterface()
{
    if (m_headless)
        LogMessage("INFO: Interface requested, no display");
}
