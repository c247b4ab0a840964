// The program: a Qt application whose main thread runs the event loop while the service's threads work.
#include "annotation/framework/OverlayBuilder.h"
#include "burn/BurnThread.h"
#include "burn/dialog/BurnDialogRunner.h"
#include "burn/dialog/HeadlessBurnView.h"
#include "burn/disc/DiscRecorder.h"
#include "service/app/CommandLine.h"
#include "service/app/PrefetchListener.h"
#include "ui/burn/QtBurnDialogView.h"
#include "ui/shell/QtServiceShell.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    if (const std::optional<std::string> answer = CommandLineAnswer(args)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool headless = (!platform || !*platform) ? !HasDisplay() : std::string(platform) == "offscreen";
    if (!HasDisplay() && (!platform || !*platform))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    CTarnPrefetchListener listener;
    if (listener.HandOverCommandLine(args))
        return 0;

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QtServiceShell shell(headless);

    // SIGTERM, SIGINT and SIGHUP (the terminal that started it closed) end the service exactly as the pipe
    // command "quit" does.
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe);
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &application, [&shell] { shell.PostQuit(); });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);

    // Disc exports draw each image's annotations into an overlay plane.
    mervok::tarn::annotation::InstallAnnotationOverlayBuilder();

    // Each burn job shows its dialog as a window, or only in the log when there is no display.
    auto burnRunner = std::make_shared<CBurnDialogRunner>(
        [headless]() -> std::shared_ptr<burn::IBurnDialogView> {
            if (headless)
                return std::make_shared<burn::HeadlessBurnView>();
            return std::make_shared<QtBurnDialogView>();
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
    application.exec();
    const int status = listener.ExitInstance();
    if (listener.LeftWorkRunning()) {
        // The log is written line by line; nothing else is left to flush.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
