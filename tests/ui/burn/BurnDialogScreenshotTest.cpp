// A picture of the burn dialog with a loaded job as a person sees it, drawn on a real X server (Xvfb through
// xvfb-run) by a child process of this test program and saved as build/artifacts/burn-dialog.png.
#include "BurnDialogSupport.h"
#include "ui/ScreenshotSupport.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace {

constexpr const char* kPicture = "burn-dialog.png";

} // namespace

TEST(BurnDialogOnDisplay, DISABLED_DrawAndSave)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    OpenBurnDialog open("http://127.0.0.1:9/wado/");
    CBurnDialogWindow* window = open.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);

    ExpectReadableLayout(*window);

    SaveWindowPicture(*window, ScreenshotFolder() / kPicture);
}

TEST(BurnDialogScreenshot, TakenUnderXvfb)
{
    const std::filesystem::path png = ScreenshotFolder() / kPicture;
    std::filesystem::remove(png);
    ASSERT_TRUE(RunOnXvfb("BurnDialogOnDisplay.DISABLED_DrawAndSave", ScreenshotFolder()));
    ExpectPicture(png, 600, 400);
}
