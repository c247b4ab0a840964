// The ORTHO vertex shot (its clicks, XML, the report look-up and the measure it prints) and the automatic
// vertex tool (its clicks, keys, hit codes, drags, edge search and the shot it makes).
#include "annotation/chiro/uc/OrthoVertexTools.h"

#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/chiro/uc/AnnotationChiroORTHOOUT.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

const std::string kDeg = "\xC2\xB0";

// A report that has found a level PL, an FCL tilted atan(0.1) and a C of 1.0: AT 5.71, its side "R".
std::shared_ptr<CAnnotationChiroORTHOOUT> DrawnReport(FakeImage& image, CVector3 fcl = {0.1, -1.0, 0.0})
{
    // The report takes its inputs from the image's own annotation list, so the three sources are
    // filed before it is drawn. The FCL direction (0.1, -1) leans from the vertical by atan(0.1) =
    // 5.71 degrees, which becomes the AT against the level PL.
    image.annotations.Add(std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_ORTHO_PL", 0.0, CVector3{1.0, 0.0, 0.0}));
    image.annotations.Add(std::make_shared<MeasuredSource>("TA_ANNO_CHIRO_AO_FCL", 0.0, fcl));
    image.annotations.Add(std::make_shared<CAnnotationChiroNUCCA_C>(1.0));
    auto report = std::dynamic_pointer_cast<CAnnotationChiroORTHOOUT>(
        FigureFromXml(CAnnotationChiroORTHOOUT::kTypeName, {{300, 300}}));
    // The report itself is filed too, since the shots look it up in the same list.
    image.annotations.Add(report);
    g::RecordingCanvas canvas;
    // The canvas is thrown away; the draw is made for the values the report works out, which a
    // shot then measures against.
    report->Draw(image, canvas);
    EXPECT_TRUE(report->GetAT().valid);
    return report;
}

// The point order depends on the kind of shot. An automatic one has four points: two on the axis,
// then the two reference ends. A manual one has six: four on the skull outline, then the two
// reference ends. The alt element carries the automatic flag.
std::shared_ptr<CAnnotationChiroORTHOVERTEX> Shot(const std::vector<POINT>& points, bool automatic, bool flip = false)
{
    const std::string xml = FigureXml(CAnnotationChiroORTHOVERTEX::kTypeName, points,
                                      std::string("<flip value=\"") + (flip ? "1" : "0") + "\"/><alt value=\"" +
                                          (automatic ? "1" : "0") + "\"/>");
    auto shot = std::dynamic_pointer_cast<CAnnotationChiroORTHOVERTEX>(CreateAnnotationFromXml(ParseXml(xml)));
    EXPECT_NE(shot, nullptr) << xml;
    return shot;
}

// The axis runs 10 pixels sideways over 200 down and crosses the level reference line at (105,
// 100). Its tilt is atan(10 / 200) = 2.86 degrees, the value the labels below expect.
const std::vector<POINT> kAutomaticShot{{100, 0}, {110, 200}, {0, 100}, {200, 100}};

TEST(OrthoVertexShot, TheFactoryBuildsBothToolsAndTheShotKeepsItsFlagsInXml)
{
    for (const char* type : {CAnnotationChiroORTHOVERTEX::kTypeName, CAnnotationChiroORTHOVERTEX_ALT::kTypeName}) {
        EXPECT_NE(CreateAnnotation(type), nullptr) << type;
    }
    const auto shot = Shot(kAutomaticShot, true, true);
    EXPECT_TRUE(shot->IsAutomatic());
    EXPECT_TRUE(shot->IsFlipped());
    EXPECT_EQ(shot->GetAliasTypeName(), CAnnotationChiroORTHOVERTEX::kTypeName);
    const std::string xml = WrittenXml(*shot);
    EXPECT_NE(xml.find(R"(<flip value="1"/>)"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(<alt value="1"/>)"), std::string::npos) << xml;
    // Reading the written XML back shows that both flags and the points survive the round trip,
    // not merely that the two elements are present.
    const auto read = std::dynamic_pointer_cast<CAnnotationChiroORTHOVERTEX>(CreateAnnotationFromXml(ParseXml(xml)));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsAutomatic());
    EXPECT_TRUE(read->IsFlipped());
    EXPECT_EQ(read->GetPoints(), kAutomaticShot);
}

TEST(OrthoVertexShot, SixClicksMakeTheManualShot)
{
    FakeImage image;
    CAnnotationChiroORTHOVERTEX shot;
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(shot.OnLButtonDown(image, {10 * i, 20})) << i;
    }
    // Five clicks already leave six points, because the next point exists before it is clicked.
    // The sixth click then sets that last point to its own position.
    EXPECT_EQ(shot.GetPoints().size(), 6u);
    EXPECT_TRUE(shot.OnLButtonDown(image, {77, 88}));
    EXPECT_EQ(shot.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(shot.GetPoints().back(), (POINT{77, 88}));
    // Key 70 sets the flip and is reported as handled, also on a finished shot; key 71 is passed
    // on.
    EXPECT_TRUE(shot.OnKeyDown(image, 70, 0));
    EXPECT_TRUE(shot.IsFlipped());
    EXPECT_FALSE(shot.OnKeyDown(image, 71, 0));
}

TEST(OrthoVertexShot, AutomaticShotMeasuresAgainstTheStudysOneReport)
{
    struct Case {
        int reports;
        std::string note;
    };
    // Exactly one report will do. With none or with several the shot prints a note and has no
    // value, rather than picking one of them.
    const Case cases[] = {
        {0, "No Analyzed Nasium Shot !!!\n"},
        {1, ""},
        {2, "Too Many Analyzed Nasium Shots !!!\n"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        for (int i = 0; i < c.reports; ++i) {
            DrawnReport(image);
        }
        const auto shot = Shot(kAutomaticShot, true);
        g::RecordingCanvas canvas;
        const auto labels = DrawnLabels(*shot, image, canvas);
        ASSERT_FALSE(labels.empty());
        // The side letter is drawn in all three cases; only the measure depends on the report.
        EXPECT_EQ(labels[0].text, "R") << "the first side letter at the left edge";
        EXPECT_EQ(labels[0].rect.x, 0.0);
        const std::vector<std::string> texts = canvas.Texts();
        if (c.note.empty()) {
            ASSERT_EQ(labels.size(), 2u);
            EXPECT_EQ(labels[1].text, "(R)A2.86" + kDeg);
            EXPECT_EQ(labels[1].rect.x, 0.0);
            EXPECT_LT(labels[1].rect.y, 100.0) << "an A label stands above the crossing at (105, 100)";
            EXPECT_NEAR(shot->GetVertexValue().value, 2.8624, 1e-4);
            EXPECT_EQ(shot->GetSide().text, "A");
        } else {
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.note), texts.end()) << c.reports;
            EXPECT_FALSE(shot->GetVertexValue().valid) << c.reports;
        }
    }
}

TEST(OrthoVertexShot, AnALabelStandsAboveThePointAndAPLabelBelowIt)
{
    // Both axes pass through the same crossing, so only the lean differs between the cases, and
    // with it the letter and the side of the crossing on which the label stands.
    struct Case {
        std::vector<POINT> points; // the axis through (105, 100) on the reference line
        std::string label;
        double gaps; // the label's top in gaps of 1.1 text heights below the crossing
    };
    const Case cases[] = {
        {kAutomaticShot, "(R)A2.86" + kDeg, -2.0},
        // The axis leaning the other way turns the letter: the posterior label stands one gap below.
        {{{110, 0}, {100, 200}, {0, 100}, {200, 100}}, "(R)P2.86" + kDeg, 1.0},
    };
    for (const Case& c : cases) {
        FakeImage image;
        DrawnReport(image);
        const auto shot = Shot(c.points, true);
        g::RecordingCanvas canvas;
        const auto labels = DrawnLabels(*shot, image, canvas);
        ASSERT_EQ(labels.size(), 2u) << c.label;
        EXPECT_EQ(labels[1].text, c.label);
        // The height is measured with the label's own font, so the expectation holds for any text
        // metrics. With a height of 20, one gap is 22: an A label's top is at 100 - 44 = 56 and a
        // P label's at 100 + 22 = 122.
        const double h = canvas.MeasureString(c.label, *labels[1].font).height;
        EXPECT_EQ(labels[1].rect.y, std::trunc(100.0 + c.gaps * (h + h / 10.0))) << c.label;
        EXPECT_EQ(labels[1].rect.x, 0.0);
    }
}

TEST(OrthoVertexShot, ManualShotPlacesTheSpPointAlongTheReferenceLine)
{
    // Skull outline centred on (100, 50); reference line through (50, 200) and (150, 200), middle (100, 200).
    // k = |1.0 x 0.5 x 25.4 x 5.7106 x pi / 180| = 1.266 pixels at spacing 1.
    struct Case {
        bool flip;
        POINT sp;
        std::string label;
    };
    // The SP point is cut to whole pixels before the angle is taken. Unflipped, 100 + 1.266
    // becomes 101, and atan(1 / 150) from the skull centre gives 0.38 degrees. Flipped, 100 -
    // 1.266 = 98.734 becomes 98, two pixels off, and atan(2 / 150) gives 0.76. That is why the two
    // values differ although the offset has the same size.
    const Case cases[] = {
        // AT side R is the first letter: the SP point moves right; t1 = 90.38, letter R, side A.
        {false, {101, 200}, "(R)A0.38" + kDeg},
        // Flipped, R is the second letter: it moves left; t1 = 89.24 < t2, letter R, side A.
        {true, {98, 200}, "(R)A0.76" + kDeg},
    };
    for (const Case& c : cases) {
        FakeImage image;
        DrawnReport(image);
        // The reference ends given right to left are put back left to right.
        const auto shot = Shot({{90, 40}, {110, 40}, {110, 60}, {90, 60}, {150, 200}, {50, 200}}, false, c.flip);
        shot->SetState(CTarnAnnotation::kStateIdle);
        g::RecordingCanvas canvas;
        const auto labels = DrawnLabels(*shot, image, canvas);
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[1].text, c.label);
        // The ends are exchanged in the stored points, not just for drawing.
        EXPECT_EQ(shot->GetPoints()[4], (POINT{50, 200}));
        // The SP point is worked out and not stored with the shot's points, so it is looked for by
        // the cross drawn at it.
        const auto crosses = CrossCentres(canvas);
        EXPECT_NE(std::find(crosses.begin(), crosses.end(), g::PointF(c.sp.x, c.sp.y)), crosses.end()) << c.label;
    }
}

TEST(OrthoVertexShot, WithoutADirectionToMeasureAlongThereIsNoValue)
{
    struct Case {
        const char* name;
        CVector3 fcl; // the report's PL is level, its C 1.0
        std::vector<POINT> points;
        bool automatic;
    };
    const Case cases[] = {
        // A vertical FCL gives an AT of exactly 0: the SP point has no offset and so no direction.
        {"AT of 0", {0.0, -1.0, 0.0}, {{90, 40}, {110, 40}, {110, 60}, {90, 60}, {50, 200}, {150, 200}}, false},
        // The axis meets the reference line at its own point 0.
        {"axis from the reference line", {0.1, -1.0, 0.0}, {{100, 100}, {110, 200}, {0, 100}, {200, 100}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        DrawnReport(image, c.fcl);
        const auto shot = Shot(c.points, c.automatic);
        g::RecordingCanvas canvas;
        const auto labels = DrawnLabels(*shot, image, canvas);
        // One valid report is present here, so it is the geometry alone that withholds the
        // measure.
        ASSERT_EQ(labels.size(), 1u) << "the side letter only, no measure";
        EXPECT_FALSE(shot->GetVertexValue().valid);
        EXPECT_FALSE(shot->GetSide().valid);
    }

    // A shot that measured and then lost its direction keeps neither its value nor its side.
    FakeImage image;
    // The same shot object has to be drawn twice, because the value and side under test are the
    // ones it keeps from its previous draw.
    DrawnReport(image);
    const auto shot = Shot(kAutomaticShot, true);
    g::RecordingCanvas measured;
    ASSERT_EQ(DrawnLabels(*shot, image, measured).size(), 2u);
    ASSERT_TRUE(shot->GetSide().valid);
    // Takes the second entry of the table above, the automatic one, so the order of those entries
    // matters here.
    shot->SetPoints(cases[1].points);
    g::RecordingCanvas lost;
    EXPECT_EQ(DrawnLabels(*shot, image, lost).size(), 1u);
    EXPECT_FALSE(shot->GetVertexValue().valid);
    EXPECT_FALSE(shot->GetSide().valid);
}

TEST(OrthoVertexShot, CoincidentReferenceEndsGiveNoMeasure)
{
    FakeImage image;
    DrawnReport(image);
    // With both reference ends at (100, 200) there is no line to measure along. The report is
    // valid, yet only the side letter is drawn.
    const auto shot = Shot({{90, 40}, {110, 40}, {110, 60}, {90, 60}, {100, 200}, {100, 200}}, false);
    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(*shot, image, canvas);
    EXPECT_EQ(labels.size(), 1u);
    EXPECT_FALSE(shot->GetVertexValue().valid);
}

TEST(OrthoVertexAlt, FourClicksThenKeysKeepThresholdAndResolutionInRange)
{
    FakeImage image;
    CAnnotationChiroORTHOVERTEX_ALT tool;
    // The first two clicks are opposite corners of the search box and the last two the ends of the
    // reference line. Only the fourth reports completion.
    EXPECT_FALSE(tool.OnLButtonDown(image, {100, 100}));
    EXPECT_FALSE(tool.OnLButtonDown(image, {200, 300}));
    EXPECT_FALSE(tool.OnLButtonDown(image, {50, 400}));
    EXPECT_TRUE(tool.OnLButtonDown(image, {250, 400}));
    EXPECT_EQ(tool.GetPoints(), (std::vector<POINT>{{100, 100}, {200, 300}, {50, 400}, {250, 400}}));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_FALSE(tool.IsSavable());

    // A new tool starts with a threshold of 25% and a resolution of 100%, as the label in the
    // fitted-axis test shows. The resolution is therefore at its upper limit from the first press
    // and must stay there.
    for (int i = 0; i < 40; ++i) {
        tool.OnKeyDown(image, 187, 0);
        tool.OnKeyDown(image, 221, 0);
    }
    EXPECT_FLOAT_EQ(tool.GetThreshold(), 1.0f);
    EXPECT_FLOAT_EQ(tool.GetResolution(), 1.0f);
    for (int i = 0; i < 50; ++i) {
        tool.OnKeyDown(image, 189, 0);
        tool.OnKeyDown(image, 219, 0);
    }
    // The lower limit is 0.025, so neither setting can be brought down to zero.
    EXPECT_FLOAT_EQ(tool.GetThreshold(), 0.025f);
    EXPECT_FLOAT_EQ(tool.GetResolution(), 0.025f);
    EXPECT_FALSE(tool.OnKeyDown(image, 65, 0));
    // No axis has been fitted: no shot.
    EXPECT_FALSE(tool.OnKeyDown(image, 191, 0));
    EXPECT_EQ(tool.GetLinkedAnnotation(), nullptr);
}

// An idle tool with its box from (100, 100) to (200, 300) and a level reference line at y = 400.
// The hit codes and drag results below are worked out from these coordinates.
std::shared_ptr<CAnnotationChiroORTHOVERTEX_ALT> AltTool()
{
    auto tool = std::make_shared<CAnnotationChiroORTHOVERTEX_ALT>();
    tool->SetPoints({{100, 100}, {200, 300}, {50, 400}, {250, 400}});
    tool->SetState(CTarnAnnotation::kStateIdle);
    return tool;
}

TEST(OrthoVertexAlt, HitCodesOfTheBoxHandlesReferenceEndsAndEdges)
{
    FakeImage image;
    const auto tool = AltTool();
    // Codes 100 and 101 are the two stored corners, 102 to 107 the other corners and the edge
    // middles, and 108 and 109 the reference ends. Handles win over the edge they sit on: (150,
    // 100) gives 102, while (130, 101) on the same edge gives 1. A near miss such as (52, 401)
    // still counts, but the inside of the box is no hit.
    const std::pair<POINT, int> cases[] = {
        {{100, 100}, 100}, {{200, 300}, 101}, {{150, 100}, 102}, {{200, 100}, 103},
        {{200, 200}, 104}, {{150, 300}, 105}, {{100, 300}, 106}, {{100, 200}, 107},
        {{52, 401}, 108},  {{250, 400}, 109}, {{130, 101}, 1},   {{150, 200}, 0},
    };
    for (const auto& [point, code] : cases) {
        EXPECT_EQ(tool->HitTest(image, point), code) << point.x << "," << point.y;
    }
}

TEST(OrthoVertexAlt, DragsMoveTheBoxEdgesOrTheBoxWithoutTheReferenceLine)
{
    struct Case {
        int code;
        std::vector<POINT> points;
    };
    // A handle goes to the pointer itself, and only in the directions it controls: the right edge
    // (104) takes x = 130 and ignores y, while the lower left corner (106) takes both.
    const Case cases[] = {
        {104, {{100, 100}, {130, 300}, {50, 400}, {250, 400}}},
        {106, {{130, 100}, {200, 120}, {50, 400}, {250, 400}}},
        {108, {{100, 100}, {200, 300}, {130, 120}, {250, 400}}},
        // The whole box moves by the pointer's movement from the drag's start; the reference line stays.
        {1, {{230, 220}, {330, 420}, {50, 400}, {250, 400}}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        const auto tool = AltTool();
        // The start point matters only for code 1, where the box moves by the difference: from (0,
        // 0) to (130, 120) the corner (100, 100) becomes (230, 220). The code is the one a hit
        // test returns.
        tool->BeginDrag(image, {0, 0}, c.code);
        EXPECT_TRUE(tool->OnMouseDrag(image, {130, 120})) << c.code;
        EXPECT_EQ(tool->GetPoints(), c.points) << c.code;
    }
}

TEST(OrthoVertexAlt, FittedAxisMakesALinkedAutomaticShot)
{
    FakeImage image;
    int rows = 0;
    // Stands in for the image's edge search. The tool sizes the two arrays, one entry per row, and
    // the search fills them with x positions in the image.
    image.edgeProfile = [&](EdgeProfileRequest& request) {
        EXPECT_EQ(request.left, 100);
        EXPECT_EQ(request.bottom, 300);
        rows = int(request.leftEdges.size());
        std::fill(request.leftEdges.begin(), request.leftEdges.end(), 110);
        std::fill(request.rightEdges.begin(), request.rightEdges.end(), 190);
        request.leftEdges[0] = -1; // a row without its left edge is left out
        return true;
    };
    const auto tool = AltTool();
    tool->SetState(CTarnAnnotation::kStateDragging);
    g::RecordingCanvas canvas;
    // The draw has to come before the key press, because the axis is fitted while drawing and
    // without an axis the key makes no shot.
    const auto labels = DrawnLabels(*tool, image, canvas);
    // The box is 300 - 100 = 200 pixels high, giving one row per pixel at full resolution. The
    // count would still be 0 if the search had not been called.
    EXPECT_EQ(rows, 200);
    ASSERT_EQ(labels.size(), 1u);
    // The row without a left edge loses its right edge as well: 199 rows x 2 edges = 398 points.
    // The axis runs midway between the edges, at (110 + 190) / 2 = 150, and so stands at 90
    // degrees.
    EXPECT_EQ(labels[0].text, "AUTO-PTS: 398\tTHLD: 25%\tRES: 100%\tANG: 90.00");
    EXPECT_EQ(tool->GetAxisPoint().x, 150);

    EXPECT_TRUE(tool->OnKeyDown(image, 191, 0));
    EXPECT_EQ(tool->GetState(), CAnnotationChiroORTHOVERTEX_ALT::kStateShotMade);
    // The shot is reached through the tool's link. Its points are in the automatic order: two on
    // the fitted axis, then the tool's own reference ends unchanged.
    const auto shot = std::dynamic_pointer_cast<CAnnotationChiroORTHOVERTEX>(tool->GetLinkedAnnotation());
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->IsAutomatic());
    ASSERT_EQ(shot->GetPoints().size(), 4u);
    EXPECT_EQ(shot->GetPoints()[0].x, 150);
    EXPECT_EQ(shot->GetPoints()[1].x, 150);
    EXPECT_EQ(shot->GetPoints()[2], (POINT{50, 400}));
    EXPECT_EQ(shot->GetPoints()[3], (POINT{250, 400}));
}

TEST(OrthoVertexAlt, WithoutEdgesOnlyTheBoxAndHandlesAreDrawn)
{
    FakeImage image; // the burn image: no edge search
    const auto tool = AltTool();
    tool->SetState(CTarnAnnotation::kStateDragging);
    g::RecordingCanvas canvas;
    // With no edges there is no axis, so the status label is missing as well and the key below
    // finds nothing to make a shot from.
    EXPECT_TRUE(DrawnLabels(*tool, image, canvas).empty());
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawRectangle).size(), 1u);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty());
    EXPECT_FALSE(tool->OnKeyDown(image, 191, 0));
}

} // namespace
