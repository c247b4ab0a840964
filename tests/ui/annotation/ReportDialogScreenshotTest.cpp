// Pictures of the six chiropractic report dialogs and the three input dialogs as a person sees them, each
// preset with typical values, on a real X server (Xvfb through xvfb-run), saved as
// build/artifacts/report-dialog-<name>.png and input-dialog-<name>.png.
#include "ui/annotation/QtAnnotationUi.h"

#include "annotation/framework/dialogs/InputDialogs.h"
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
    const char* name; // the file name without its extension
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
    // A prompt long enough to wrap onto a second line.
    static CTarnInputBox input("Enter the length in mm of the marked distance, as read on the calibration ruler "
                               "lying beside the patient",
                               "25.4");
    static ChiroLegLength_Dlg legLength;
    legLength.text = "12.5";
    static chiro_vertebra_selection_dlg vertebra;
    vertebra.selection = 19;
    return {{"report-dialog-ao", &ao},
            {"report-dialog-nucca", &nucca},
            {"report-dialog-nucca-vertex", &vertex},
            {"report-dialog-epic-frontal", &epic},
            {"report-dialog-epic-sagittal", &sagittal},
            {"report-dialog-epic-axial", &axial},
            {"input-dialog-input-box", &input},
            {"input-dialog-leg-length", &legLength},
            {"input-dialog-vertebra-selection", &vertebra}};
}

std::filesystem::path PicturePath(const char* name)
{
    return ScreenshotFolder() / (std::string(name) + ".png");
}

} // namespace

TEST(AnnotationDialogsOnDisplay, DISABLED_DrawAndSave)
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
        SaveWindowPicture(*view, PicturePath(picture.name));
        view->reject();
    }
}

TEST(AnnotationDialogScreenshot, TakenUnderXvfb)
{
    for (const Picture& picture : Pictures())
        std::filesystem::remove(PicturePath(picture.name));
    ASSERT_TRUE(RunOnXvfb("AnnotationDialogsOnDisplay.DISABLED_DrawAndSave", ScreenshotFolder()));
    for (const Picture& picture : Pictures())
        ExpectPicture(PicturePath(picture.name), 150, 60);
}
