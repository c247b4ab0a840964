// The service's shell without a display: no windows and no window library; message boxes become ERROR lines
// (and standard error), and the main thread waits in a plain loop for the end of the service.
#pragma once

#include "common/UniqueFd.h"
#include "service/app/ServiceShell.h"

class HeadlessServiceShell : public IServiceShell {
public:
    HeadlessServiceShell();

    void ShowErrorMessageBox(const std::string& text) override;
    void CreateMainWindow(CTarnViewerLocalSettings& settings) override;
    void DestroyMainWindow() override {}
    void PostQuit() override;
    void PostShowInterface() override;
    void RunMainLoop(int stopSignalFd) override;

private:
    // Readable once PostQuit was called.
    UniqueFd m_quitEvent;
};
