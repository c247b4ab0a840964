// Pictures of the six chiropractic report dialogs as a person sees them, each preset with typical values, on
// a real X server (Xvfb through xvfb-run), saved as build/artifacts/report-dialog-<name>.png.
#include "ui/annotation/QtAnnotationUi.h"

#include "ui/annotation/DialogView.h"

#include "ui/ScreenshotSupport.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace mervok::tarn::annotation;

namespace {

struct Picture {
    const char* name;
    CDialogModel* dialog;
};

// The models live as long as the test program; their windows are made on the display.
std::vector<Picture> Pictures()
{
    static CChiroAOOUTDlg ao("preY");
    static CChiroNUCCAOUTDlg nucca;
    static CChiroNUCCAOUTVDlg vertex;
    static CChiroEPICOUTDlg epic;
    static CChiroEPICOUT_SDlg sagittal;
    static CChiroEPICOUT_ADlg axial;
    ao.value = -2.5;
    nucca.numbers[0] = {true, 1.25, 0.75};
    nucca.numbers[3] = {false, -0.5, -0.5};
    nucca.texts[0] = {true, "L2"};
    vertex.text = "L";
    vertex.valueB = 4.7;
    vertex.valueA = 1.25;
    epic.numbers[0] = {-2.5, true};
    epic.numbers[3] = {0.62, true};
    epic.texts[0] = {"AS", "AS", true};
    sagittal.texts[1] = {"PR", "PR", true};
    axial.value = 0.62;
    return {{"ao", &ao},
            {"nucca", &nucca},
            {"nucca-vertex", &vertex},
            {"epic-frontal", &epic},
            {"epic-sagittal", &sagittal},
            {"epic-axial", &axial}};
}

std::filesystem::path PicturePath(const char* name)
{
    return ScreenshotFolder() / (std::string("report-dialog-") + name + ".png");
}

} // namespace

TEST(ReportDialogsOnDisplay, DISABLED_DrawAndSave)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    std::filesystem::create_directories(ScreenshotFolder());
    for (const Picture& picture : Pictures()) {
        SCOPED_TRACE(picture.name);
        std::unique_ptr<CAnnotationDialogView> view = QtAnnotationUi::MakeView(*picture.dialog, nullptr);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QTest::qWait(200);
        ExpectReadableLayout(*view);
        const QPixmap shot = view->screen()->grabWindow(view->winId());
        ASSERT_TRUE(shot.save(QString::fromStdString(PicturePath(picture.name).string()), "PNG"));
        view->reject();
    }
}

TEST(ReportDialogScreenshot, TakenUnderXvfb)
{
    for (const Picture& picture : Pictures())
        std::filesystem::remove(PicturePath(picture.name));
    ASSERT_TRUE(RunOnXvfb("ReportDialogsOnDisplay.DISABLED_DrawAndSave", ScreenshotFolder()));
    for (const Picture& picture : Pictures())
        ExpectPicture(PicturePath(picture.name), 150, 60);
}
