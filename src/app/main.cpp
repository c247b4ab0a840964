// The program: the start up to the hand-over to a running service, then the service with its windows when there
// is a display to show them on (loaded from their module only then), and the ordered end.
#include "annotation/framework/OverlayBuilder.h"
#include "burn/BurnThread.h"
#include "burn/dialog/BurnDialogRunner.h"
#include "burn/dialog/HeadlessBurnView.h"
#include "burn/disc/DiscRecorder.h"
#include "common/Log.h"
#include "common/ProgramModule.h"
#include "common/TarnException.h"
#include "service/app/CommandLine.h"
#include "service/app/HeadlessServiceShell.h"
#include "service/app/PrefetchListener.h"
#include "ui/ProgramWindows.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_stopSignalPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_stopSignalPipe[1], &byte, 1);
}

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Windows are wanted on a display, or on a window platform named explicitly; the offscreen platform means none.
bool WantsWindows()
{
    if (IsSet("QT_QPA_PLATFORM"))
        return std::string_view(std::getenv("QT_QPA_PLATFORM")) != "offscreen";
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

// The windows, when they are wanted and the display can be opened; otherwise none, and the log says why.
ProgramWindows OpenWindows(int& argc, char** argv)
{
    ProgramWindows windows;
    if (!WantsWindows())
        return windows;
    try {
        const auto open = reinterpret_cast<decltype(&TarnOpenProgramWindows)>(
            ProgramModuleSymbol(kWindowsModule, kWindowsModuleEntry));
        open(argc, argv, windows);
    } catch (...) {
        LogCurrentException();
        windows.failure = "The windows could not be loaded";
    }
    if (!windows.shell)
        LogMessage("WARNING: %s; running without a tray icon or windows", windows.failure.c_str());
    return windows;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    if (const std::optional<std::string> answer = CommandLineAnswer(args)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }

    // SIGTERM, SIGINT and SIGHUP (the terminal that started it closed) end the service exactly as the pipe
    // command "quit" does; one that comes during the start is kept until the main loop takes it.
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_stopSignalPipe);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);

    CTarnPrefetchListener listener;
    // Handing a URL to the running service needs no display and loads no windows.
    if (listener.HandOverCommandLine(args))
        return 0;

    ProgramWindows windows = OpenWindows(argc, argv);
    HeadlessServiceShell headless;
    IServiceShell& shell = windows.shell ? *windows.shell : static_cast<IServiceShell&>(headless);

    // Disc exports draw each image's annotations into an overlay plane.
    mervok::tarn::annotation::InstallAnnotationOverlayBuilder();

    // Each burn job shows its dialog as a window, or only in the log when there is no display.
    auto burnRunner = std::make_shared<CBurnDialogRunner>(
        [&windows]() -> std::shared_ptr<burn::IBurnDialogView> {
            if (windows.makeBurnDialogView)
                return windows.makeBurnDialogView();
            return std::make_shared<burn::HeadlessBurnView>();
        },
        [] { return CreateDiscMaster(); });
    switch (listener.InitInstance(shell, {[burnRunner] { CDBurnThread(burnRunner); }})) {
    case CTarnPrefetchListener::StartResult::HandedOver:
        return 0;
    case CTarnPrefetchListener::StartResult::Failed:
        listener.ExitInstance();
        return 1;
    case CTarnPrefetchListener::StartResult::Running:
        break;
    }
    shell.RunMainLoop(g_stopSignalPipe[0]);
    const int status = listener.ExitInstance();
    if (listener.LeftWorkRunning()) {
        // The log is written line by line; nothing else is left to flush.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
