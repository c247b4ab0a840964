// The whole service with its windows, in this process: the pipe's "interface" opens the status window and
// the tray menu's Close runs the full shutdown.
#include "ui/shell/QtServiceShell.h"

#include "service/app/PrefetchListener.h"
#include "service/pipe/PipeSocket.h"
#include "support/LogCapture.h"
#include "support/ProcessWideState.h"
#include "support/TempDir.h"
#include "ui/burn/BurnDialogWindow.h"
#include "ui/status/PreFetchInterface.h"
#include "ui/tray/SystemTray.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Runs the main loop until it ends, or 15 s have passed; true when it ended by itself.
bool MainLoopEnds()
{
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(0);
    });
    guard.start(15000);
    QApplication::exec();
    return !timedOut;
}

void WriteViewerSettings(const TempDir& root)
{
    std::filesystem::create_directories(root.Path() / "cfg");
    std::ofstream(root.Path() / "cfg" / "TarnViewer.xml")
        << "<TarnViewer><options><keepcache value=\"72\"/><cache value=\"" << root.Str()
        << "viewer-cache/\"/></options></TarnViewer>";
}

// Each test starts the whole service on an install root of its own, from the process-wide state of a fresh
// process.
class ServiceWindowsTest : public ::testing::Test {
protected:
    ServiceWindowsTest() { WriteViewerSettings(m_root); }

    ProcessWideStateReset m_state;
    TempDir m_root;
    ScopedEnv m_installRoot{"TARN_INSTALL_ROOT", m_root.Str()};
};

} // namespace

// A burn dialog turns its close box down (its job decides), which must not turn the service's end down too.
TEST_F(ServiceWindowsTest, TrayCloseEndsTheServiceWhileABurnDialogIsOpen)
{
    QtServiceShell shell;
    CTarnPrefetchListener listener;
    ASSERT_FALSE(listener.HandOverCommandLine({"tarn_ui_tests"}));
    ASSERT_EQ(listener.InitInstance(shell), CTarnPrefetchListener::StartResult::Running);
    CBurnDialogWindow burnDialog([](burn::BurnDialogEvent) {}, {});
    burnDialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(burnDialog.isVisible(), 5000);

    shell.Tray()->CloseAction()->trigger();
    EXPECT_TRUE(MainLoopEnds()) << "Close did not end the main loop";
    EXPECT_EQ(listener.ExitInstance(), 0);
}

TEST_F(ServiceWindowsTest, InterfaceShowsTheWindowAndTrayCloseShutsTheServiceDown)
{
    const LogCapture log;
    QtServiceShell shell;
    CTarnPrefetchListener listener;
    ASSERT_FALSE(listener.HandOverCommandLine({"tarn_ui_tests"}));
    ASSERT_EQ(listener.InitInstance(shell), CTarnPrefetchListener::StartResult::Running);
    ASSERT_NE(shell.Dialog(), nullptr);
    ASSERT_NE(shell.Tray(), nullptr);
    EXPECT_FALSE(shell.Dialog()->isVisible());

    ASSERT_TRUE(NotifyMainInstance("interface"));
    QTRY_VERIFY_WITH_TIMEOUT(shell.Dialog()->isVisible(), 5000);

    shell.Tray()->CloseAction()->trigger();
    EXPECT_TRUE(MainLoopEnds()) << "Close did not end the main loop";
    EXPECT_EQ(listener.ExitInstance(), 0);
    EXPECT_EQ(shell.Dialog(), nullptr);
    EXPECT_EQ(shell.Tray(), nullptr);

    const std::string text = log.Text();
    const std::string last = "INFO: TarnPreFetchListener END\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
    EXPECT_EQ(log.Count("WARNING: No system tray available"), 1) << text;
}
