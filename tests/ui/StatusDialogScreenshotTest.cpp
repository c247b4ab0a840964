// A picture of the status window as a person sees it: the window with three studies on a real X server
// (Xvfb through xvfb-run), saved as build/artifacts/status-dialog.png. The part that draws runs in a child
// process of this test program, started under xvfb-run.
#include "ui/status/PreFetchInterface.h"

#include "service/status/StudyFixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

std::filesystem::path ScreenshotPath()
{
    if (const char* path = std::getenv("TARN_SCREENSHOT_PATH"))
        return path;
    // The test program lives in <build>/tests/.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts" /
           "status-dialog.png";
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The controls whose texts and places a person reads.
std::vector<QWidget*> ReadableControls(QWidget& window)
{
    std::vector<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisible() && (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                                    qobject_cast<QLineEdit*>(widget) || qobject_cast<QGroupBox*>(widget) ||
                                    qobject_cast<QTableWidget*>(widget)))
            controls.push_back(widget);
    }
    return controls;
}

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

    // No text is cut off and no two controls overlap (a group box holds its own controls).
    const std::vector<QWidget*> controls = ReadableControls(dialog);
    for (QWidget* control : controls) {
        if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control)) {
            EXPECT_GE(control->width(), control->sizeHint().width()) << control->metaObject()->className() << " "
                                                                     << control->objectName().toStdString();
        }
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect ra(a->mapTo(&dialog, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(&dialog, QPoint(0, 0)), b->size());
            EXPECT_FALSE(ra.intersects(rb)) << a->objectName().toStdString() << "/" << b->objectName().toStdString();
        }
        EXPECT_TRUE(dialog.rect().contains(QRect(controls[i]->mapTo(&dialog, QPoint(0, 0)), controls[i]->size())));
    }

    const QPixmap shot = dialog.screen()->grabWindow(dialog.winId());
    std::filesystem::create_directories(ScreenshotPath().parent_path());
    ASSERT_TRUE(shot.save(QString::fromStdString(ScreenshotPath().string()), "PNG"));
}

TEST(StatusDialogScreenshot, TakenUnderXvfb)
{
    const std::filesystem::path png = ScreenshotPath();
    std::filesystem::remove(png);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "xvfb-run -a -s '-screen 0 1280x1024x24' env TARN_UI_ON_DISPLAY=1 QT_QPA_PLATFORM=xcb "
                                "TARN_SCREENSHOT_PATH=" + Quoted(png.string()) + " " + Quoted(self) +
                                " --gtest_also_run_disabled_tests --gtest_filter=StatusDialogOnDisplay.DISABLED_DrawAndSave";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png.string()))) << png;
    EXPECT_GE(image.width(), 700);
    EXPECT_GE(image.height(), 400);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8u) << "the picture is blank";
}
