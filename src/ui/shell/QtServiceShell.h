// The service's windowing shell on Qt: main-thread posting, the error message box, the status window and
// the tray icon. Made only when there is a display; without one the program uses HeadlessServiceShell.
#pragma once

#include "service/app/ServiceShell.h"

#include <QObject>
#include <memory>

class CSystemTray;
class PreFetchInterface;

class QtServiceShell : public QObject, public IServiceShell {
    Q_OBJECT
public:
    QtServiceShell();
    ~QtServiceShell() override;

    void ShowErrorMessageBox(const std::string& text) override;
    void CreateMainWindow(CTarnViewerLocalSettings& settings) override;
    void DestroyMainWindow() override;
    void PostQuit() override;
    void PostShowInterface() override;
    void RunMainLoop(int stopSignalFd) override;

    // The windows while they exist (null before the service start).
    PreFetchInterface* Dialog() const { return m_dialog.get(); }
    CSystemTray* Tray() const { return m_tray.get(); }

private:
    void ShowInterface();

    std::unique_ptr<PreFetchInterface> m_dialog;
    std::unique_ptr<CSystemTray> m_tray;
};
