// A picture of the status window as a person sees it: the window with three studies on a real X server
// (Xvfb through xvfb-run), saved as build/artifacts/status-dialog.png. The part that draws runs in a child
// process of this test program, started under xvfb-run.
#include "ui/status/PreFetchInterface.h"

#include "ScreenshotSupport.h"
#include "service/status/StudyFixture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr const char* kPicture = "status-dialog.png";

} // namespace

TEST(StatusDialogOnDisplay, DISABLED_DrawAndSave)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    StudyFixture fixture;
    fixture.Seed(StudyFixture::ThreeStudies());
    CTarnViewerLocalSettings settings;
    ASSERT_TRUE(LoadViewerSettings(settings));
    PreFetchInterface dialog(settings, [] {});
    dialog.ShowInterface();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(300);
    ASSERT_EQ(dialog.findChild<QTableWidget*>("studyList")->rowCount(), 3);

    ExpectReadableLayout(dialog);

    SaveWindowPicture(dialog, ScreenshotFolder() / kPicture);
}

TEST(StatusDialogScreenshot, TakenUnderXvfb)
{
    const std::filesystem::path png = ScreenshotFolder() / kPicture;
    std::filesystem::remove(png);
    ASSERT_TRUE(RunOnXvfb("StatusDialogOnDisplay.DISABLED_DrawAndSave", ScreenshotFolder()));
    ExpectPicture(png, 700, 400);
}
