// What the service core needs of the windowing shell: the application's main thread, its windows and
// message boxes. The Qt program implements it; tests use a fake.
#pragma once

#include <string>

class CTarnViewerLocalSettings;

class IServiceShell {
public:
    virtual ~IServiceShell() = default;
    // A modal error box with an OK button, on the main thread (headless: the text as an ERROR line).
    virtual void ShowErrorMessageBox(const std::string& text) = 0;
    // The status dialog (hidden) and the tray icon; called once the service has started. The dialog edits
    // the service's viewer settings document, which outlives the windows.
    virtual void CreateMainWindow(CTarnViewerLocalSettings& settings) = 0;
    // Removes the tray icon and destroys the status dialog; exceptions stay inside.
    virtual void DestroyMainWindow() = 0;
    // From any thread: end the main loop, after which the shutdown sequence runs.
    virtual void PostQuit() = 0;
    // From any thread: show the status dialog on the main thread.
    virtual void PostShowInterface() = 0;
    // The main thread's loop: runs until PostQuit, or until a byte can be read from stopSignalFd (a signal that
    // ends the service as "quit" does).
    virtual void RunMainLoop(int stopSignalFd) = 0;
};
