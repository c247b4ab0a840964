#include "ui/ProgramWindows.h"

#include "ui/burn/QtBurnDialogView.h"
#include "ui/shell/QtServiceShell.h"

#include <QApplication>
#include <cstdlib>

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The platforms Qt would try by its own choice: the one named in QT_QPA_PLATFORM, else Wayland in a Wayland
// session (X through XWayland when its plugin is missing), else X.
std::string ChosenPlatforms()
{
    const std::string named = Environment("QT_QPA_PLATFORM");
    if (!named.empty())
        return named;
    const bool wayland = Environment("XDG_SESSION_TYPE") == "wayland" ||
                         (!Environment("WAYLAND_DISPLAY").empty() && Environment("DISPLAY").empty());
    return wayland ? "wayland;xcb" : "xcb";
}

std::string DisplayName()
{
    const std::string x = Environment("DISPLAY");
    return x.empty() ? Environment("WAYLAND_DISPLAY") : x;
}

} // namespace

void TarnOpenProgramWindows(int& argc, char** argv, ProgramWindows& windows)
{
    // Qt ends the process when no platform it is given can be opened (a stale DISPLAY in an SSH session, a
    // service started before the desktop). The offscreen platform named last makes it fall back instead, and
    // that fallback is how the program learns that the display cannot be opened.
    const std::string platforms = ChosenPlatforms();
    ::setenv("QT_QPA_PLATFORM", (platforms + ";offscreen").c_str(), 1);
    auto application = std::make_shared<QApplication>(argc, argv);
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        windows.failure = "The display [" + DisplayName() + "] cannot be opened (platform " + platforms + ")";
        return;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    windows.application = application;
    windows.shell = std::make_unique<QtServiceShell>();
    windows.makeBurnDialogView = [] { return std::make_shared<QtBurnDialogView>(); };
}
