// The program's windows live in the module tarn-windows.so, which the program loads only when there is a display
// to show them on, so a start without one never loads the window libraries. What the module hands over.
#pragma once

#include "burn/dialog/BurnDialogView.h"
#include "service/app/ServiceShell.h"

#include <functional>
#include <memory>
#include <string>

struct ProgramWindows {
    // The window system's application, kept while the shell and its windows live (declared first: it goes last).
    std::shared_ptr<void> application;
    // The shell on the display; null when the display cannot be opened, with the reason in failure.
    std::unique_ptr<IServiceShell> shell;
    // A burn job's dialog as a window.
    std::function<std::shared_ptr<burn::IBurnDialogView>()> makeBurnDialogView;
    std::string failure;
};

inline constexpr const char* kWindowsModule = "tarn-windows";
inline constexpr const char* kWindowsModuleEntry = "TarnOpenProgramWindows";

// Opens the display the window system would choose (argc and argv as main got them; the application keeps
// them). A display that cannot be opened leaves the shell empty instead of ending the process.
extern "C" __attribute__((visibility("default"))) void TarnOpenProgramWindows(int& argc, char** argv,
                                                                              ProgramWindows& windows);
