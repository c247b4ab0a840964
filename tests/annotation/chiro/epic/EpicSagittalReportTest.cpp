// The EPIC sagittal report: SA and SAx from the atlas and axis lines (code and signed angle), TP from the
// transverse process, the side the report names, its dialog, and its XML.
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_S.h"
#include "annotation/chiro/epic/EpicReportTestSupport.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/ScopedAnnotationUi.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

// Checks a text box that collects measurements from other annotations on the same image. A typical
// test fills a fake image with stub or real source lines, reads a box from XML and draws it.
// Drawing is what gathers the sources, so they have to be in the list, and a real line has to be
// drawn itself, before the box is. The box keeps its texts and its side between drawings, and
// several tests rely on that by changing the image or the side and drawing again. Results are read
// back as drawn text, as joined result text or as written XML.
const char* kAtlas = "TA_ANNO_CHIRO_EPIC_SAGITTAL_ATLAS_LINE";
const char* kAxis = "TA_ANNO_CHIRO_EPIC_SAGITTAL_AXIS_LINE";
const char* kTransverse = "TA_ANNO_CHIRO_EPIC_TRANSVERSE_PROCESS";

// Spells out the whole label, so a wrong tab, space or line feed fails the test too. Callers add
// the degree sign to sa and sax themselves; an empty argument leaves the bare heading with its
// padding.
std::string Report(const std::string& side, const std::string& sa, const std::string& sax, const std::string& tp)
{
    return "\tEPIC - Sagittal (" + side + ")\t\n" + kRule + "SA:   " + sa + "\nSAx: " + sax + "\nTP:   " + tp + "\n";
}

void AddLine(FakeImage& image, const char* type, const std::string& code, double angle)
{
    auto line = AddSource(image, type);
    line->code = {code, 1};
    line->result = {angle, true};
}

// The text travels whole in the code field and no angle is involved. With valid false the flag is
// 0 and the report has to pass this source over.
void AddTransverseProcess(FakeImage& image, const std::string& text, bool valid)
{
    AddSource(image, kTransverse)->code = {text, std::uint8_t(valid ? 1 : 0)};
}

TEST(EpicSagittalReport, GathersTheFirstLinesAndTheFirstTransverseProcessWithAResult)
{
    FakeImage image;
    AddLine(image, kAtlas, "S3@", 1.5);
    // A later atlas line must not replace the first one.
    AddLine(image, kAtlas, "S9@", 7.0);
    AddLine(image, kAxis, "S#@", -5.714);
    // First in the list but without a result, so position alone does not decide here: the text has
    // to come from the next one.
    AddTransverseProcess(image, "", false);
    AddTransverseProcess(image, "(3.00,2.00),2.00", true);
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_S>();
    image.annotations.Add(box);
    EXPECT_EQ(DrawnText(*box, image), Report("R", "S3@1.50" + kDeg, "S#@-5.71" + kDeg, "(3.00,2.00),2.00"));
    EXPECT_EQ(box->GetResultText(), "S3@1.50" + kDeg + "~S#@-5.71" + kDeg + "~(3.00,2.00),2.00");
}

TEST(EpicSagittalReport, ALineThatMeasuredNoAngleIsNoSource)
{
    FakeImage image;
    // Lines of two equal points, drawn first as the list's order draws them: no angle.
    const AnnotationPtr atlas = FigureFromXml(kAtlas, {{150, 150}, {150, 150}});
    const AnnotationPtr axis = FigureFromXml(kAxis, {{150, 150}, {150, 150}});
    image.annotations.Add(atlas);
    image.annotations.Add(axis);
    // The returned text is of no interest; the call gives the line its chance to measure before
    // the box looks at it.
    DrawnText(*atlas, image);
    DrawnText(*axis, image);
    // Stands behind the axis line that has no angle, so finding S4@ shows that the search goes on
    // past it. The atlas has no such second line, and SA stays empty.
    AddLine(image, kAxis, "S4@", 2.5);
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_S>();
    EXPECT_EQ(DrawnText(*box, image), Report("R", "", "S4@2.50" + kDeg, ""));
}

TEST(EpicSagittalReport, FNamesTheLeftSideAndNegatesTheAnglesGatheredFromThenOn)
{
    FakeImage image;
    AddLine(image, kAtlas, "S3@", 1.5);
    // Zero is here for its sign: negating 0.0 gives a negative zero, which would normally print as
    // -0.00.
    AddLine(image, kAxis, "S3@", 0.0);
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_S>();
    EXPECT_EQ(DrawnText(*box, image), Report("R", "S3@1.50" + kDeg, "S3@0.00" + kDeg, ""));
    EXPECT_FALSE(box->OnKeyDown(image, 'F', 0)) << "the key is not reported as handled";
    EXPECT_FALSE(box->IsRightSide());
    // The new drawing gathers the lines again, now for the left side, and 1.5 becomes -1.50.
    EXPECT_EQ(DrawnText(*box, image), Report("L", "S3@-1.50" + kDeg, "S3@0.00" + kDeg, ""))
        << "a level line stays an unsigned 0.00";
    EXPECT_FALSE(box->OnKeyDown(image, 'f', 0));
    EXPECT_TRUE(box->IsRightSide());
    EXPECT_FALSE(box->OnKeyDown(image, 'G', 0));
    EXPECT_TRUE(box->IsRightSide());
}

TEST(EpicSagittalReport, WithoutSourcesTheTextsAreEmptyAndLineTextsOutliveTheirLines)
{
    FakeImage empty;
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_S>();
    EXPECT_EQ(DrawnText(*box, empty), Report("R", "", "", ""));
    // Three empty texts still leave two separators, so each field keeps its position.
    EXPECT_EQ(box->GetResultText(), "~~");

    FakeImage image;
    AddLine(image, kAtlas, "S3@", 1.5);
    AddLine(image, kAxis, "S4@", 2.5);
    AddTransverseProcess(image, "(1.00,2.00),3.00", true);
    // Fills the box from the image; the same box is then drawn on the empty image to see which
    // texts it holds on to.
    DrawnText(*box, image);
    EXPECT_EQ(DrawnText(*box, empty), Report("R", "S3@1.50" + kDeg, "S4@2.50" + kDeg, ""))
        << "SA and SAx stay when their lines go; TP does not";
}

TEST(EpicSagittalReport, OnTheBurnPathSavedLineTextsShowWithTheirDegreeSignRepaired)
{
    // In the first case the question mark at the end of SA turns into the degree sign, while TP is
    // dropped because it is neither marked as the user's nor backed by a source.
    struct Case {
        const char* children;
        std::string text;
        std::string result;
    } cases[] = {
        {"<SA value=\"S3@1.50?\"/><TP value=\"(1.00,2.00),3.00\"/>", Report("R", "S3@1.50" + kDeg, "", ""),
         "S3@1.50" + kDeg + "~~"},
        // The user's texts are as typed; a TP the user set stays.
        {"<SA value=\"x?\"/><isSAUserDefined value=\"true\"/><TP value=\"T1\"/><isTPUserDefined value=\"true\"/>",
         Report("R", "x?", "", "T1"), "x?~~T1"},
        {"<SAx value=\"S2@-0.50?\"/>", Report("R", "", "S2@-0.50" + kDeg, ""), "~S2@-0.50" + kDeg + "~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        // No annotation is added to this image, so whatever the box shows has to come from its
        // XML.
        FakeImage burn(400, 300);
        auto box = ReportFromXml<CAnnotationChiroEPICOUT_S>(c.children);
        EXPECT_EQ(DrawnText(*box, burn), c.text);
        EXPECT_EQ(box->GetResultText(), c.result);
    }
}

TEST(EpicSagittalReport, ABoxSetToTheLeftSideStillNamesItAfterSavingAndReading)
{
    FakeImage image;
    AddLine(image, kAtlas, "S3@", 1.5);
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_S>();
    box->OnKeyDown(image, 'F', 0);
    // The side is set before this drawing, so the angle is gathered as -1.50 and saved that way.
    // The empty SAx and TP get no element.
    DrawnText(*box, image);
    const std::string written = WrittenXml(*box);
    EXPECT_EQ(written, "<annotation type=\"TA_ANNO_CHIRO_EPIC_OUT_S\" colorset=\"0\" id=\"INVALID\">"
                       "<points count=\"1\"><point x=\"20\" y=\"20\"/></points>"
                       "<SA value=\"S3@-1.50" +
                           kDeg + "\"/><rightSide value=\"0\"/></annotation>");

    auto reread = std::make_shared<CAnnotationChiroEPICOUT_S>();
    EXPECT_EQ(reread->FromXML(ParseXml(written)), 1);
    EXPECT_FALSE(reread->IsRightSide());
    FakeImage burn(400, 300);
    // The minus sign is already part of the saved text, so reading the left side back must not
    // negate it a second time.
    EXPECT_EQ(DrawnText(*reread, burn), Report("L", "S3@-1.50" + kDeg, "", ""));
}

TEST(EpicSagittalReport, XmlWithoutTheSideNamesTheRightSideAsBefore)
{
    // No element, a 1, a value that is no number and an element without a value all leave the box
    // on the right side.
    for (const char* children : {"", "<rightSide value=\"1\"/>", "<rightSide value=\"abc\"/>", "<rightSide/>"}) {
        auto box = ReportFromXml<CAnnotationChiroEPICOUT_S>(children);
        EXPECT_TRUE(box->IsRightSide()) << children;
    }
}

TEST(EpicSagittalReport, TheDialogSetsAndUnsetsTheUsersTexts)
{
    FakeImage image;
    AddLine(image, kAtlas, "S3@", 1.5);
    AddTransverseProcess(image, "(1.00,2.00),3.00", true);
    auto box = ReportFromXml<CAnnotationChiroEPICOUT_S>();
    // Gathers the texts first, so that the dialog has something to show.
    DrawnText(*box, image);
    ScriptedAnnotationUi ui;
    ScopedAnnotationUi scoped(ui);

    ui.ExpectDialog<CChiroEPICOUT_SDlg>([](CChiroEPICOUT_SDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(CChiroEPICOUT_SDlg::kTextEdits[0]), "S3@1.50" + kDeg);
        EXPECT_TRUE(d.EditText(CChiroEPICOUT_SDlg::kTextEdits[0], "S5@2.00"));
        return DialogResult::Cancel;
    });
    // After Cancel the typed text is dropped and the double click returns false.
    EXPECT_FALSE(box->OnLButtonDblClk(image, {20, 20}));
    EXPECT_FALSE(box->GetSA().userDefined);

    // Edits two of the three texts. Only a changed text becomes the user's, so TP has to stay
    // unmarked although the same OK confirms it.
    ui.ExpectDialog<CChiroEPICOUT_SDlg>([](CChiroEPICOUT_SDlg& d) {
        EXPECT_TRUE(d.EditText(CChiroEPICOUT_SDlg::kTextEdits[0], "S5@2.00"));
        EXPECT_TRUE(d.EditText(CChiroEPICOUT_SDlg::kTextEdits[1], "S6@1.00"));
        return DialogResult::Ok;
    });
    EXPECT_TRUE(box->OnLButtonDblClk(image, {20, 20}));
    EXPECT_TRUE(box->GetSA().userDefined);
    EXPECT_FALSE(box->GetTP().userDefined) << "confirmed unchanged";
    EXPECT_EQ(DrawnText(*box, image), Report("R", "S5@2.00", "S6@1.00", "(1.00,2.00),3.00"));
    EXPECT_EQ(WrittenXml(*box), "<annotation type=\"TA_ANNO_CHIRO_EPIC_OUT_S\" colorset=\"0\" id=\"INVALID\">"
                                "<points count=\"1\"><point x=\"20\" y=\"20\"/></points>"
                                "<SA value=\"S5@2.00\"/><isSAUserDefined value=\"true\"/>"
                                "<SAx value=\"S6@1.00\"/><isSAxUserDefined value=\"true\"/>"
                                "<TP value=\"(1.00,2.00),3.00\"/><rightSide value=\"1\"/></annotation>");

    // Unset, the user's text goes and the line's is gathered again; SAx has no line and is empty.
    ui.ExpectDialog<CChiroEPICOUT_SDlg>([](CChiroEPICOUT_SDlg& d) {
        d.Click(CChiroEPICOUT_SDlg::kTextClearButtons[0]);
        d.Click(CChiroEPICOUT_SDlg::kTextClearButtons[1]);
        return DialogResult::Ok;
    });
    EXPECT_TRUE(box->OnLButtonDblClk(image, {20, 20}));
    EXPECT_FALSE(box->GetSA().userDefined);
    // There is no drawing between OK and this check, so the double click itself has to gather the
    // line's text again.
    EXPECT_EQ(box->GetSA().text, "S3@1.50" + kDeg);
    EXPECT_FALSE(box->GetSAx().valid);
}

TEST(EpicSagittalReport, TheAtlasLinesCodeAndMeasuredAngleMakeSA)
{
    FakeImage image;
    // The line rises 20 pixels over a run of 200, with y growing down the image: atan(20 / 200) is
    // 5.71 degrees, positive. The feature value 3 supplies the 3 in S3@.
    const AnnotationPtr atlas = FigureFromXml(kAtlas, {{100, 200}, {300, 180}}, "<facialFeature value=\"3\"/>");
    ASSERT_NE(atlas, nullptr);
    image.annotations.Add(atlas);
    DrawnText(*atlas, image); // the line measures its angle when drawn

    auto box = ReportFromXml<CAnnotationChiroEPICOUT_S>();
    EXPECT_EQ(DrawnText(*box, image), Report("R", "S3@5.71" + kDeg, "", ""));
    box->OnKeyDown(image, 'F', 0);
    EXPECT_EQ(DrawnText(*box, image), Report("L", "S3@-5.71" + kDeg, "", ""));
}

} // namespace
