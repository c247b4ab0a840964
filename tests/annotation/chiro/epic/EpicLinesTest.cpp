// The EPIC lines: the FAP line's angle to the horizontal, and the sagittal atlas and axis lines with their
// measured angles, facial feature codes, key entry and XML.
#include "annotation/chiro/epic/EpicLines.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ScopedAnnotationUi.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

constexpr const char* kAtlas = "TA_ANNO_CHIRO_EPIC_SAGITTAL_ATLAS_LINE";
constexpr const char* kAxis = "TA_ANNO_CHIRO_EPIC_SAGITTAL_AXIS_LINE";
constexpr const char* kFap = "TA_ANNO_CHIRO_EPIC_FAP";
constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;

// Takes the path of a saved figure: the factory picks the class from the type name in the XML, and
// the line arrives idle with its points in place, ready to draw without clicks. EXPECT_NE is used
// because a gtest ASSERT cannot stand in a function that returns a value; a failed read is
// reported with its XML and null is returned.
AnnotationPtr ReadLine(const std::string& type, const std::vector<POINT>& points, const std::string& children = "")
{
    const std::string xml = FigureXml(type, points, children);
    AnnotationPtr line = CreateAnnotationFromXml(ParseXml(xml));
    EXPECT_NE(line, nullptr) << xml;
    return line;
}

// The end points of a drawn line, to within the rounding of the unit vector's steps.
void ExpectLine(const g::DrawCall& line, g::PointF start, g::PointF end)
{
    // Leaves this helper before points[1] could be read out of range; the calling test goes on.
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_NEAR(line.points[0].x, start.x, 1e-6);
    EXPECT_NEAR(line.points[0].y, start.y, 1e-6);
    EXPECT_NEAR(line.points[1].x, end.x, 1e-6);
    EXPECT_NEAR(line.points[1].y, end.y, 1e-6);
}

TEST(EpicLines, TheFactoryMakesEachLineUnderItsOwnNameOnlyAndCopiesItsCode)
{
    for (const char* type : {kFap, kAtlas, kAxis}) {
        const AnnotationPtr line = ReadLine(type, {{10, 20}, {30, 40}});
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetType(), type);
        EXPECT_EQ(line->GetAliasTypeName(), type) << "no alias";
        EXPECT_FALSE(line->IsAnalysisMember());
        EXPECT_EQ(line->GetState(), CTarnAnnotation::kStateIdle);
    }
    EXPECT_EQ(WrittenXml(*ReadLine(kFap, {{10, 20}, {30, 40}})), FigureXml(kFap, {{10, 20}, {30, 40}}))
        << "the FAP line writes the base form only";
    // The code lies outside the base content, so a copy that took only the points would come out
    // with the unset code, INT_MAX, instead of 12.
    const AnnotationPtr coded = ReadLine(kAxis, {{10, 20}, {30, 40}}, "<facialFeature value=\"12\"/>");
    const AnnotationPtr copy = CreateAnnotation(kAxis, coded);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dynamic_cast<CEpicSagittalLine&>(*copy).GetFacialFeatureCode(), 12);
}

// The angle is taken from the left end to the right end, with y growing downwards, so a line that
// falls to the right is positive: 100 across and 50 down gives atan2(50, 100) = 26.565 degrees in
// either click order. Equal x values leave no left end, which is why a vertical line keeps its
// sign from the click order. Coincident points and a single point give 0.
TEST(EpicLines, FapValueIsTheAngleToTheHorizontalWhateverTheClickOrder)
{
    struct Case {
        std::vector<POINT> points;
        double degrees;
    } cases[] = {
        {{{100, 100}, {200, 150}}, std::atan2(50.0, 100.0) * kDegreesPerRadian},
        {{{200, 150}, {100, 100}}, std::atan2(50.0, 100.0) * kDegreesPerRadian},
        {{{100, 150}, {200, 100}}, -std::atan2(50.0, 100.0) * kDegreesPerRadian}, // rises to the right
        // A vertical line reads from its first point to its second.
        {{{100, 100}, {100, 300}}, 90.0},
        {{{100, 300}, {100, 100}}, -90.0},
        {{{100, 100}, {100, 100}}, 0.0},
        {{{100, 100}}, 0.0},
    };
    FakeImage image;
    for (const Case& c : cases) {
        // Built without XML or drawing: GetValue works from the points alone.
        CAnnotationChiroEPICFAP fap;
        fap.SetPoints(c.points);
        EXPECT_NEAR(fap.GetValue(image), c.degrees, 1e-9) << c.points.size();
        // Holds for the vertical and the degenerate cases too, where x is 0 rather than positive.
        EXPECT_GE(fap.GetDirection().x, 0.0);
    }
    // A literal number, so that the check does not lean on the same atan2 formula as the table
    // above.
    CAnnotationChiroEPICFAP fap;
    fap.SetPoints({{100, 100}, {200, 150}});
    EXPECT_NEAR(fap.GetValue(image), 26.565, 1e-3);
}

TEST(EpicLines, FapAndAtlasLinesRunFromPointOneFarPastPointZeroAndOnlyTheAtlasLineIsLabelled)
{
    FakeImage image;
    const AnnotationPtr fap = ReadLine(kFap, {{100, 100}, {400, 500}});
    g::RecordingCanvas canvas;
    fap->Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 2u);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    // With u the unit vector from point 1 to point 0, the line starts at point 1 - 10000u = (6400,
    // 8500) and ends at point 1 + 10001u = (-5600.6, -7500.8). It therefore runs far beyond both
    // points, not just between them.
    ASSERT_EQ(lines.size(), 1u);
    // The unit vector from point 1 to point 0 is (-0.6, -0.8).
    ExpectLine(lines[0], {6400, 8500}, {400 - 6000.6, 500 - 8000.8});
    EXPECT_TRUE(LabelTexts(canvas).empty());

    const AnnotationPtr atlas = ReadLine(kAtlas, {{100, 100}, {400, 500}});
    g::RecordingCanvas atlasCanvas;
    atlas->Draw(image, atlasCanvas);
    // Compared exactly, without a tolerance: the same two points must give both types the very
    // same line.
    EXPECT_EQ(atlasCanvas.CallsOf(g::CallKind::DrawLine)[0].points, lines[0].points);
}

// Both angles come from the drawing and ignore the click order of the ends, but the label does
// not. The first atlas case is atan(20 / 200) = 5.71 with its label 10 pixels below point 1, at
// (300, 190); swapping the points keeps 5.71 and moves the label to (100, 210). For the axis the
// 20 pixels are the sideways part, so the same 5.71 is a lean from the vertical, and a level line
// reads 90.
TEST(EpicLines, SagittalAnglesAndTheirLabels)
{
    struct Case {
        const char* type;
        std::vector<POINT> points;
        double degrees;
        const char* text;
        g::PointF label;
    } cases[] = {
        // Atlas: positive when the right end lies higher; labelled below point 1.
        {kAtlas, {{100, 200}, {300, 180}}, 5.71, "5.71\u00B0", {300, 190}},
        {kAtlas, {{300, 180}, {100, 200}}, 5.71, "5.71\u00B0", {100, 210}},
        {kAtlas, {{100, 180}, {300, 200}}, -5.71, "-5.71\u00B0", {300, 210}},
        // Falling by a hair: never "-0.00".
        {kAtlas, {{0, 300}, {12000, 301}}, -0.0048, "0.00\u00B0", {12000, 311}},
        // Axis: the lean from the vertical, negative when the right end is higher; labelled below point 0.
        {kAxis, {{100, 100}, {120, 300}}, 5.71, "5.71\u00B0", {100, 110}},
        {kAxis, {{100, 300}, {120, 100}}, -5.71, "-5.71\u00B0", {100, 310}},
        {kAxis, {{100, 100}, {100, 300}}, 0.0, "0.00\u00B0", {100, 110}},
        {kAxis, {{100, 100}, {300, 100}}, 90.0, "90.00\u00B0", {100, 110}},
    };
    FakeImage image;
    for (const Case& c : cases) {
        const AnnotationPtr line = ReadLine(c.type, c.points);
        // The flag is already true with a value of 0, so before the first drawing a valid result
        // does not mean that an angle was measured.
        EXPECT_EQ(line->GetResult().value, 0.0);
        EXPECT_TRUE(line->GetResult().valid) << "valid before any drawing";
        g::RecordingCanvas canvas;
        // Has to come before the value is checked, since this drawing replaces the initial 0 with
        // the measured angle.
        const std::vector<g::DrawCall> labels = DrawnLabels(*line, image, canvas);
        EXPECT_NEAR(line->GetResult().value, c.degrees, 5e-3) << c.type << " " << c.points[0].x;
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.text);
        EXPECT_EQ(labels[0].rect.x, c.label.x);
        EXPECT_EQ(labels[0].rect.y, c.label.y);
    }
}

// Coincident points turn the result from valid to invalid and suppress the label, unlike the FAP
// line, whose GetValue answers 0 for them. Code text does not depend on the direction, so the same
// drawing still builds it.
TEST(EpicLines, ASagittalLineWithoutADirectionMeasuresNoAngle)
{
    FakeImage image;
    for (const char* type : {kAtlas, kAxis}) {
        const AnnotationPtr line = ReadLine(type, {{150, 150}, {150, 150}});
        g::RecordingCanvas canvas;
        EXPECT_TRUE(DrawnLabels(*line, image, canvas).empty()) << type << ": never \"-0.00\u00B0\" or \"0.00\u00B0\"";
        EXPECT_FALSE(line->GetResult().valid) << type;
        EXPECT_TRUE(line->GetCode().flag) << type << ": the code text is still there";
    }
}

// The long line stands at right angles to the axis instead of extending it. From (30, 40) / 50 =
// (0.6, 0.8) comes n = (0.8, -0.6); 10000 steps back from point 0 reach (-7900, 6100) and 10001
// steps forward reach (8100.8, -5900.6).
TEST(EpicLines, AxisLineDrawsItsPerpendicularThroughPointZeroAndTheSegment)
{
    FakeImage image;
    const AnnotationPtr axis = ReadLine(kAxis, {{100, 100}, {130, 140}});
    g::RecordingCanvas canvas;
    axis->Draw(image, canvas);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 2u);
    // h = (0.6, 0.8), so the perpendicular n = (0.8, -0.6).
    ExpectLine(lines[0], {100 - 8000.0, 100 + 6000.0}, {100 + 8000.8, 100 - 6000.6});
    // The segment itself is drawn second and ends exactly at the two points, so it needs no
    // tolerance.
    EXPECT_EQ(lines[1].points, (std::vector<g::PointF>{{100, 100}, {130, 140}}));
}

// Reading from XML is lenient: leading blanks and trailing text are skipped, so " 8mm" gives 8,
// and text without a number gives 0. A missing value or a missing element means unset, held as
// INT_MAX and shown as #. The text is S, the code, then @.
TEST(EpicLines, CodeTextIsBuiltByTheDrawingFromTheCodeReadFromXml)
{
    struct Case {
        std::string children;
        int code;
        const char* text;
    } cases[] = {
        {"<facialFeature value=\"12\"/>", 12, "S12@"}, {"<facialFeature value=\"-3\"/>", -3, "S-3@"},
        {"<facialFeature value=\" 8mm\"/>", 8, "S8@"}, {"<facialFeature value=\"abc\"/>", 0, "S0@"},
        {"<facialFeature/>", INT_MAX, "S#@"},          {"", INT_MAX, "S#@"},
    };
    FakeImage image;
    for (const Case& c : cases) {
        const AnnotationPtr line = ReadLine(kAtlas, {{100, 200}, {300, 180}}, c.children);
        EXPECT_EQ(dynamic_cast<CEpicSagittalLine&>(*line).GetFacialFeatureCode(), c.code) << c.children;
        // Reading sets the code but not its text, so anyone who asks for the text before a drawing
        // gets an empty string.
        EXPECT_EQ(line->GetCode().text, "");
        EXPECT_FALSE(line->GetCode().flag) << "not built before the first drawing";
        g::RecordingCanvas canvas;
        line->Draw(image, canvas);
        EXPECT_EQ(line->GetCode().text, c.text);
        EXPECT_TRUE(line->GetCode().flag);
    }
}

TEST(EpicLines, SagittalXmlCarriesTheCodeAfterTheBaseContent)
{
    const AnnotationPtr unset = ReadLine(kAxis, {{1, 2}, {3, 4}});
    std::string expected = FigureXml(kAxis, {{1, 2}, {3, 4}});
    // Puts the element just before the closing tag, after the points. An unset code is written out
    // as INT_MAX in digits rather than left out.
    expected.insert(expected.size() - std::string("</annotation>").size(), "<facialFeature value=\"2147483647\"/>");
    EXPECT_EQ(WrittenXml(*unset), expected);

    const AnnotationPtr coded = ReadLine(kAtlas, {{1, 2}, {3, 4}}, "<facialFeature value=\"12\"/>");
    const AnnotationPtr reread = CreateAnnotationFromXml(ParseXml(WrittenXml(*coded)));
    EXPECT_EQ(dynamic_cast<CEpicSagittalLine&>(*reread).GetFacialFeatureCode(), 12);

    LogCapture log;
    // Still being created and without points, so it cannot be written: ToXML answers 0 and logs
    // one error instead of letting the exception out.
    CAnnotationChiroEPICSagittalAtlasLine creating;
    xmlcc::ElementPtr element = ParseXml("<annotation/>");
    EXPECT_EQ(creating.ToXML(element), 0);
    EXPECT_EQ(log.Count("ERROR: Exception: [Unable to convert annotation to XML]"), 1) << log.Text();
}

// One answer to the dialog and the state expected after it: what OnKeyDown returns, the code the
// line then holds, and its code text.
struct CodeEntry {
    std::optional<std::string> typed; // none: the dialog is cancelled
    bool handled;
    int code;
    const char* codeText;
};

// Key entry is stricter than XML: "x7" is refused and leaves 7 in place, where the XML reader
// would store 0. Leading blanks and trailing text are still accepted, so "  -12abc" gives -12. An
// empty entry is not an error but clears the code to unset. An accepted entry builds the code text
// at once; a refused or cancelled one leaves it empty, as this line has never been drawn.
TEST(EpicLines, TheAnalysisKeyAsksForTheCodeAndKeepsItForTextThatIsNoNumber)
{
    const CodeEntry entries[] = {
        {"7", true, 7, "S7@"},
        {"  -12abc", true, -12, "S-12@"},
        // Text that does not start with a number, or lies beyond the int range, keeps the code it had.
        {"x7", false, 7, ""},
        {"99999999999", false, 7, ""},
        {"-", false, 7, ""},
        {std::nullopt, false, 7, ""},
        {"", true, INT_MAX, "S#@"},
    };
    for (const CodeEntry& entry : entries) {
        ScriptedAnnotationUi ui;
        // Declared after ui and so destroyed before it, which keeps the injected object alive for
        // as long as it is in use.
        const ScopedAnnotationUi injected(ui);
        // Has to be set up before the key is sent, because the dialog opens and is answered inside
        // OnKeyDown.
        ui.ExpectDialog<CTarnInputBox>([&entry](CTarnInputBox& box) {
            EXPECT_EQ(box.GetDlgItemText(CTarnInputBox::kPromptControl), "Enter a Facial Feature Code");
            // The edit field starts empty although the line already holds 7, so confirming it
            // untouched clears the code.
            EXPECT_EQ(box.GetDlgItemText(CTarnInputBox::kValueEdit), "");
            if (!entry.typed) {
                return ScriptedAnnotationUi::DialogResult::Cancel;
            }
            EXPECT_TRUE(box.EditText(CTarnInputBox::kValueEdit, *entry.typed));
            return ScriptedAnnotationUi::DialogResult::Ok;
        });
        FakeImage image;
        const AnnotationPtr line = ReadLine(kAxis, {{1, 2}, {3, 4}}, "<facialFeature value=\"7\"/>");
        EXPECT_EQ(line->OnKeyDown(image, 191, 1), entry.handled) << entry.typed.value_or("(cancel)");
        EXPECT_EQ(dynamic_cast<CEpicSagittalLine&>(*line).GetFacialFeatureCode(), entry.code);
        EXPECT_EQ(line->GetCode().text, entry.codeText);
    }
}

// No dialog is scripted here; 190 is the neighbour of the key that asks for the code, and it must
// be left unhandled.
TEST(EpicLines, OtherKeysOpenNoDialog)
{
    ScriptedAnnotationUi ui;
    const ScopedAnnotationUi injected(ui);
    FakeImage image;
    CAnnotationChiroEPICSagittalAtlasLine line;
    EXPECT_FALSE(line.OnKeyDown(image, 190, 1));
    EXPECT_EQ(ui.OpenedDialogs(), 0);
}

// The first click returns false and only the second, which finishes the line, returns true. The
// move in between is handled, but its point (150, 120) is replaced by the second click. HitTest
// gives -1 while there are no points, 101 on the handle of point 1, 1 near the body (2 pixels off)
// and 0 for a miss (20 pixels off).
TEST(EpicLines, CreationTakesTwoClicksAndTheBodyAndHandlesAreHit)
{
    FakeImage image;
    CAnnotationChiroEPICSagittalAxisLine line;
    EXPECT_EQ(line.HitTest(image, {0, 0}), -1);
    EXPECT_FALSE(line.OnLButtonDown(image, {100, 100}));
    EXPECT_TRUE(line.OnMouseMove(image, {150, 120}));
    EXPECT_TRUE(line.OnLButtonDown(image, {200, 100}));
    EXPECT_EQ(line.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(line.GetPoints(), (std::vector<POINT>{{100, 100}, {200, 100}}));
    EXPECT_EQ(line.HitTest(image, {201, 101}), 101);
    EXPECT_EQ(line.HitTest(image, {150, 102}), 1);
    EXPECT_EQ(line.HitTest(image, {150, 120}), 0);
}

TEST(EpicLines, TheRegionIsEmptiedWhenThePointsConvert)
{
    for (const char* type : {kFap, kAtlas, kAxis}) {
        FakeImage image;
        const AnnotationPtr line = ReadLine(type, {{1, 2}, {3, 4}});
        g::Region region(g::RectF(0, 0, 100, 100));
        line->AddUpdateRegion(image, region);
        EXPECT_TRUE(region.IsEmpty()) << type;
        // From here the conversion to screen points fails, so the line has no place to redraw and
        // must leave the caller's region as it was.
        image.fail.imageToScreen = true;
        g::Region kept(g::RectF(0, 0, 100, 100));
        line->AddUpdateRegion(image, kept);
        EXPECT_FALSE(kept.IsEmpty()) << type;
    }
}

} // namespace
