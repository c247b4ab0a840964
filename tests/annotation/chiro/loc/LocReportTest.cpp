// The LOC report: the one LOC tool of the image looked up on every drawing, the texts and LOC values, too
// many tools, nothing to report, and the box's hit test and drag.
#include "annotation/chiro/loc/AnnotationChiroLOCOUT.h"
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/TestAnnotations.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// The report finds its source by these type strings, so the stubs must carry exactly the types
// that the real tools have.
constexpr const char* kBasic = "TA_ANNO_CHIRO_CLEAR_LOC_BASIC";
constexpr const char* kSCurve = "TA_ANNO_CHIRO_CLEAR_LOC_S_CURVE";
// This message and the next each stand as the whole label, in place of the angle and LOC lines.
constexpr const char* kTooMany = "Too many LOC measurements in study!!!";
constexpr const char* kOutOfRange = "Cervical measurement falls outside of expected range!!!";

// A LOC tool as the report sees it: a basic tool's result, an S-curve's two angles.
class LocSourceStub : public TestAnnotation {
public:
    // A basic stub fills only the result and an S-curve stub only the direction; the part left out
    // keeps its default.
    LocSourceStub(const char* type, AnnotationResult result, CVector3 direction = {})
        : TestAnnotation(type),
          m_result(result),
          m_direction(direction)
    {}
    AnnotationResult GetResult() const override { return m_result; }
    CVector3 GetDirection() const override { return m_direction; }

private:
    AnnotationResult m_result;
    CVector3 m_direction;
};

// The result is marked valid, because a basic tool without a valid result counts as not measured.
AnnotationPtr BasicStub(double value)
{
    return std::make_shared<LocSourceStub>(kBasic, AnnotationResult{value, true});
}

// The upper angle goes in negated, as the S-curve tool hands it on: SCurveStub(15, 30) gives the
// direction (-15, 30, 0), which the report prints as C2 15 and C7 30.
AnnotationPtr SCurveStub(double upper, double lower)
{
    return std::make_shared<LocSourceStub>(kSCurve, AnnotationResult{}, CVector3(-upper, lower, 0.0));
}

// Builds a report that is already placed, with the anchor as its single point, so a test can draw
// it without going through the creation click.
std::shared_ptr<CAnnotationChiroLOCOUT> ReportAt(POINT anchor)
{
    auto report =
        std::dynamic_pointer_cast<CAnnotationChiroLOCOUT>(FigureFromXml(CAnnotationChiroLOCOUT::kTypeName, {anchor}));
    EXPECT_TRUE(report);
    return report;
}

// The report drawn on an image holding it and the sources.
struct Drawing {
    std::vector<std::string> labels;
    std::vector<g::DrawCall> boxes;
    // Counts calls of every kind, so zero proves that nothing at all was drawn, not merely that
    // label and box are missing.
    std::size_t calls = 0;
};

// Each call records on a new canvas, so the counts cover one drawing only. The report itself keeps
// its state from call to call, which the tests of repeated drawing depend on.
Drawing DrawReport(CAnnotationChiroLOCOUT& report, FakeImage& image)
{
    g::RecordingCanvas canvas;
    report.Draw(image, canvas);
    return {LabelTexts(canvas), canvas.CallsOf(g::CallKind::DrawRectangle), canvas.Calls().size()};
}

// Clears the list first, so a second call replaces the sources of the first. The report goes into
// the list too, as it would in a real image, and must not count itself as a source.
void FillList(FakeImage& image, const std::vector<AnnotationPtr>& sources, const AnnotationPtr& report)
{
    image.annotations.Clear();
    for (const AnnotationPtr& source : sources) {
        image.annotations.Add(source);
    }
    image.annotations.Add(report);
}

TEST(ChiroLocReport, PrintsTheOneLocToolsAnglesWithTheirLocValueInADashedBox)
{
    struct Case {
        const char* what;
        AnnotationPtr source;
        // The degree sign is written as its two UTF-8 bytes. It ends the first line only; the C7
        // line of an S-curve has none.
        const char* text;
    };
    // The tools read from XML have not been drawn: the report sorts before the S-curve in the list.
    const Case cases[] = {
        {"basic tool", FigureFromXml(kBasic, {{0, 100}, {200, 100}, {0, 0}, {200, 200}, {30, 80}}),
         "C2/C7:  45.00\xC2\xB0\nLOC:  0"},
        {"S-curve stub", SCurveStub(15.0, 30.0), "C2:  15.00\xC2\xB0\nC7:  30.00\nLOC:  169"},
        {"S-curve tool",
         FigureFromXml(kSCurve,
                       {{0, 150}, {400, 250}, {100, 400}, {500, 200}, {300, 200}, {100, 200}, {150, 195}, {400, 220}}),
         "C2:  14.00\xC2\xB0\nC7:  27.00\nLOC:  174"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        const auto report = ReportAt({300, 40});
        FillList(image, {c.source}, report);
        const Drawing drawing = DrawReport(*report, image);
        EXPECT_EQ(drawing.labels, std::vector<std::string>{c.text}) << c.what;
        // Must be an ASSERT: the lines below index the first box, which would be out of bounds if
        // none was drawn.
        ASSERT_EQ(drawing.boxes.size(), 1u) << c.what;
        EXPECT_EQ(drawing.boxes[0].pen->GetDashStyle(), g::DashStyle::Dash);
        // Drawing sets the text box, so it is read only afterwards. It starts 5 pixels left of and
        // above the anchor: (300, 40) gives (295, 35).
        const RECT box = report->GetTextBox();
        EXPECT_EQ(box.left, 295);
        EXPECT_EQ(box.top, 35);
        EXPECT_GT(box.right, 305);
        // The rectangle drawn and the one used for hit tests must be the same, or the user would
        // grab beside the visible box.
        EXPECT_EQ(drawing.boxes[0].rect, box.ToRectF());
    }
}

TEST(ChiroLocReport, TwoLocToolsOfEitherKindAreTooManyAndGetNoBox)
{
    // Covers two of one kind, one of each, and an annotation of another type that carries the
    // S-curve name as its alias, which must count as well.
    for (const std::vector<AnnotationPtr>& sources :
         {std::vector<AnnotationPtr>{BasicStub(10.0), BasicStub(20.0)},
          std::vector<AnnotationPtr>{BasicStub(10.0), SCurveStub(15.0, 30.0)},
          std::vector<AnnotationPtr>{std::make_shared<AliasedTestAnnotation>("TA_ANNO_OTHER", kSCurve),
                                     BasicStub(1.0)}}) {
        FakeImage image;
        const auto report = ReportAt({300, 40});
        FillList(image, sources, report);
        const Drawing drawing = DrawReport(*report, image);
        EXPECT_EQ(drawing.labels, std::vector<std::string>{kTooMany});
        EXPECT_TRUE(drawing.boxes.empty());
        // An empty box leaves nothing to grab while the message is shown.
        EXPECT_TRUE(IsRectEmpty(report->GetTextBox()));
    }
}

TEST(ChiroLocReport, AnglesRoundToWholeDegreesAndOnlyTheTabulatedOnesGetALocValue)
{
    struct Case {
        double value1;
        // Empty for a basic tool, which has one angle; set to the lower angle for an S-curve,
        // whose upper angle is then value1. The presence of this value selects the text layout.
        std::optional<double> value2;
        const char* text;
    };
    // NaN compares false with any bound, so a check that only looks for values below or above the
    // range would let it through; it has to end in the out of range message.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {45.0, {}, "C2/C7:  45.00\xC2\xB0\nLOC:  0"},
        {45.5, {}, kOutOfRange},
        {-20.5, {}, "C2/C7:  20.00\xC2\xB0\nLOC:  146"},
        {-20.51, {}, kOutOfRange},
        {0.0, {}, "C2/C7:  0.00\xC2\xB0\nLOC:  100"},
        {-0.4, {}, "C2/C7:  0.00\xC2\xB0\nLOC:  100"},
        {13.7, {}, "C2/C7:  14.00\xC2\xB0\nLOC:  70"},
        {nan, {}, kOutOfRange},
        {-15.0, 30.0, "C2:  15.00\xC2\xB0\nC7:  30.00\nLOC:  169"},
        {-21.0, 30.0, kOutOfRange}, // an upper angle above 20.5
        {-15.0, 45.5, kOutOfRange},
        {-20.5, 45.0, "C2:  20.00\xC2\xB0\nC7:  45.00\nLOC:  146"},
    };
    // Rounding comes before the range check, and halves go upwards: -20.5 becomes -20 and is still
    // in range, -20.51 becomes -21 and is not, 45.5 becomes 46 and is not. The sign picks the LOC
    // value but is dropped from the text, so -20 prints as 20.00 with LOC 146.
    for (const Case& c : cases) {
        EXPECT_EQ(CAnnotationChiroLOCOUT::ComposeText(c.value1, c.value2), c.text) << c.value1;
    }
}

TEST(ChiroLocReport, WithNothingMeasuredToReportNothingIsDrawn)
{
    // On the burn overlay the annotation lists are always empty.
    CElementList elements;
    CBurnAnnoOverlayImage burn(elements, 512, 512, OverlayGeometry(), nullptr);
    const auto burnReport = ReportAt({300, 40});
    g::RecordingCanvas burnCanvas;
    burnReport->Draw(burn, burnCanvas);
    EXPECT_TRUE(burnCanvas.Calls().empty());

    // A basic tool still without its fifth point, an S-curve without its eighth: nothing measured, so no
    // "LOC:  100" or "LOC:  200" of angles never taken.
    const std::vector<POINT> sCurve{{0, 150}, {400, 250}, {100, 400}, {500, 200}, {300, 200}, {100, 200}, {150, 195}};
    for (const AnnotationPtr& source :
         {FigureFromXml(kBasic, {{0, 100}, {200, 100}, {0, 0}, {200, 200}}), FigureFromXml(kSCurve, sCurve)}) {
        FakeImage image;
        const auto report = ReportAt({300, 40});
        FillList(image, {source}, report);
        EXPECT_EQ(DrawReport(*report, image).calls, 0u) << source->GetType();
    }
}

TEST(ChiroLocReport, EachDrawingLooksItsSourceUpAgain)
{
    FakeImage image;
    const auto report = ReportAt({300, 40});
    FillList(image, {SCurveStub(15.0, 30.0)}, report);
    // Drawn only to leave the S-curve's two angles behind in the report; the next drawing must not
    // pick them up.
    DrawReport(*report, image);
    // A basic tool after an S-curve: its own value only, never the S-curve's lower angle with it.
    FillList(image, {BasicStub(10.0)}, report);
    EXPECT_EQ(DrawReport(*report, image).labels, std::vector<std::string>{"C2/C7:  10.00\xC2\xB0\nLOC:  79"});
    // Kept now because the next drawing empties the box, and the hit test at the end needs a point
    // that used to lie inside it.
    const RECT shown = report->GetTextBox();
    // The tool deleted: nothing is reported, and the box that was shown is no longer there to grab.
    FillList(image, {}, report);
    EXPECT_EQ(DrawReport(*report, image).calls, 0u);
    EXPECT_TRUE(IsRectEmpty(report->GetTextBox()));
    EXPECT_EQ(report->HitTest(image, {shown.left + 20, shown.top + 10}), 0);
}

TEST(ChiroLocReport, OneClickPlacesItAndOnlyItsBodyDrags)
{
    FakeImage image;
    // Constructed directly rather than read from XML, so it is still waiting for its creation
    // click.
    auto report = std::make_shared<CAnnotationChiroLOCOUT>();
    EXPECT_TRUE(report->OnLButtonDown(image, {300, 40}));
    EXPECT_EQ(report->GetState(), CTarnAnnotation::kStateIdle);
    FillList(image, {BasicStub(10.0)}, report);
    // Without this drawing there would be no text box, and the hit tests below would have nothing
    // to hit.
    DrawReport(*report, image);
    const RECT box = report->GetTextBox();

    struct Case {
        // 1 is the body, 100 the reach around the top right corner, 0 a miss. The bottom left
        // corner has no such reach, so a point 3 pixels below the box there misses.
        POINT at;
        int code;
    };
    // The inside wins over the corner's reach.
    for (const Case& c : {Case{{300, 40}, 1}, Case{{box.right - 2, box.top + 2}, 1},
                          Case{{box.right + 2, box.top - 2}, 100}, Case{{box.left + 3, box.bottom + 3}, 0}}) {
        EXPECT_EQ(report->HitTest(image, c.at), c.code) << c.at.x << "," << c.at.y;
    }
    // A drag begun with the corner's code must be refused and leave the anchor where it was.
    report->BeginDrag(image, {box.right + 2, box.top - 2}, 100);
    EXPECT_FALSE(report->OnMouseDrag(image, {0, 0}));
    report->EndDrag(true);
    EXPECT_EQ(report->GetPoints()[0], (POINT{300, 40}));
    // The body moves by the pointer's offset, not to the pointer: from (310, 50) to (330, 45) is
    // (20, -5), which takes the anchor from (300, 40) to (320, 35).
    report->BeginDrag(image, {310, 50}, 1);
    EXPECT_TRUE(report->OnMouseDrag(image, {330, 45}));
    report->EndDrag(true);
    EXPECT_EQ(report->GetPoints()[0], (POINT{320, 35}));
}

} // namespace
