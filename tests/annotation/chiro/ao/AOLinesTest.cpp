// The AO lines: the five-point spinous tool, the vertex atlas line, the computed FCL and VSL lines and the
// atlas plane line, with the bodies the NUCCA, EPIC and ORTHO tools share.
#include "annotation/chiro/ao/AOLineBodies.h"
#include "annotation/chiro/ao/AnnotationChiroAOAFP.h"
#include "annotation/chiro/ao/AnnotationChiroAOAXSP.h"
#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/ao/AnnotationChiroAOVAL.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// The first pair has its midpoint at (200,300) and the last pair at (210,400). Halfway between
// (200,300) and the third point (205,320) lies the group point, (202,310) after 202.5 is
// truncated. The axis runs from (210,400) through it, and the drawing tests below rest on these
// numbers.
const std::vector<POINT> kAxspPoints = {{180, 300}, {220, 300}, {205, 320}, {190, 400}, {230, 400}};

// A failed read is recorded but does not end the test, and the null pointer goes back to the
// caller.
AnnotationPtr ReadFigure(const std::string& type, const std::vector<POINT>& points)
{
    AnnotationPtr figure = FigureFromXml(type, points);
    EXPECT_NE(figure, nullptr) << type;
    return figure;
}

// The x and y tolerance matches expected values written to four decimals, such as 0.7071 for a
// diagonal. z must be exactly zero, and a zero x and y stand for a figure that has no direction.
void ExpectDirection(const CVector3& d, double x, double y)
{
    EXPECT_NEAR(d.x, x, 1e-4);
    EXPECT_NEAR(d.y, y, 1e-4);
    EXPECT_EQ(d.z, 0.0);
}

TEST(AOLines, TheFactoryMakesEachToolUnderEveryNameWithItsAONameAndAlias)
{
    struct Case {
        const char* name;
        const char* type;
        const char* alias;
    } cases[] = {
        {"TA_ANNO_CHIRO_AO_AXSP", "TA_ANNO_CHIRO_AO_AXSP", "TA_ANNO_CHIRO_AO_AXSP"},
        {"TA_ANNO_CHIRO_EPIC_AXR", "TA_ANNO_CHIRO_AO_AXSP", "TA_ANNO_CHIRO_AO_AXSP"},
        {"TA_ANNO_CHIRO_AO_VAL", "TA_ANNO_CHIRO_AO_VAL", "TA_ANNO_CHIRO_AO_VAL"},
        {"TA_ANNO_CHIRO_EPIC_HAP", "TA_ANNO_CHIRO_AO_VAL", "TA_ANNO_CHIRO_AO_VAL"},
        {"TA_ANNO_CHIRO_AO_FCL", "TA_ANNO_CHIRO_AO_FCL", "TA_ANNO_CHIRO_AO_FCL"},
        {"TA_ANNO_CHIRO_NUCCA_CSL", "TA_ANNO_CHIRO_AO_FCL", "TA_ANNO_CHIRO_AO_FCL"},
        {"TA_ANNO_CHIRO_AO_VSL", "TA_ANNO_CHIRO_AO_VSL", "TA_ANNO_CHIRO_AO_VSL"},
        {"TA_ANNO_CHIRO_AO_AFP", "TA_ANNO_CHIRO_AO_AFP", "TA_ANNO_CHIRO_UC_PL"},
    };
    for (const Case& c : cases) {
        // Two points are given even to the five-point tool, which shows that reading does not
        // reject a figure for its point count.
        const AnnotationPtr read = ReadFigure(c.name, {{10, 20}, {30, 40}});
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetType(), c.type) << c.name;
        EXPECT_EQ(read->GetAliasTypeName(), c.alias) << c.name;
        EXPECT_TRUE(read->IsAnalysisMember());
        EXPECT_EQ(WrittenXml(*read), FigureXml(c.type, {{10, 20}, {30, 40}})) << "written under its own name";
        // The copy is requested under the name from the row, which may be an EPIC or NUCCA one,
        // with the figure just read as its source.
        const AnnotationPtr copy = CreateAnnotation(c.name, read);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetPoints(), read->GetPoints());
    }
    const AnnotationPtr fcl = CreateAnnotation("TA_ANNO_CHIRO_AO_FCL");
    // A line made without a source starts with two points at the origin, so it already has the
    // count that drawing requires.
    EXPECT_EQ(fcl->GetPoints(), (std::vector<POINT>{{0, 0}, {0, 0}}));
    EXPECT_EQ(fcl->GetState(), CTarnAnnotation::kStateIdle) << "a computed line rests from its construction";
}

// The value uses the first three points and ignores the rest, as the five-point row shows; with
// fewer than three it is 0.0. The sign tells the side: positive when the third point lies left of
// the midpoint, negative when it lies right.
TEST(AOLines, SpinousOffsetIsTheThirdPointsDistanceLeftOfTheFirstPairsMidpoint)
{
    struct Case {
        std::vector<POINT> points;
        std::optional<PixelSize> spacing;
        // In the third row -221 / 2 gives -110, and -110 + 105 = -5. Rounding down would give -111
        // and a value of -6.
        double value;
    } cases[] = {
        // (221 div 2 - 105) x 0.2
        {{{100, 50}, {121, 60}, {105, 80}}, PixelSize{0.2, 0.2}, 1.0},
        {{{100, 50}, {121, 60}, {115, 80}, {0, 0}, {9, 9}}, PixelSize{0.2, 0.2}, -1.0},
        // Halving truncates toward zero, also left of the image.
        {{{-100, 50}, {-121, 60}, {-105, 80}}, PixelSize{1.0, 1.0}, -5.0},
        {{{100, 50}, {121, 60}, {105, 80}}, std::nullopt, 5.0},
        // A horizontal offset in pixels of the width.
        {{{100, 50}, {121, 60}, {105, 80}}, PixelSize{0.3, 0.2}, 1.5},
        {{{100, 50}, {121, 60}}, PixelSize{0.2, 0.2}, 0.0},
        {{}, PixelSize{0.2, 0.2}, 0.0},
    };
    for (const Case& c : cases) {
        FakeImage image;
        SetPixelSizeOrNone(image, c.spacing);
        CAnnotationChiroAOAXSP axsp;
        axsp.SetPoints(c.points);
        EXPECT_NEAR(axsp.GetValue(image), c.value, 1e-12) << c.points.size() << " points";
    }
}

// For the first set the pair (0,0) and (2,0) has its midpoint at (1,0), and halfway to the third
// point (3,0) lies the group point (2,0). The last pair's midpoint is (2,10), so the direction is
// straight up, (0,-1).
TEST(AOLines, SpinousDirectionRunsFromThePairsMidpointToTheGroupPointWithFivePointsOnly)
{
    CAnnotationChiroAOAXSP axsp;
    axsp.SetPoints({{0, 0}, {2, 0}, {3, 0}, {0, 10}, {4, 10}});
    ExpectDirection(axsp.GetDirection(), 0.0, -1.0);
    // The same figure with its rows exchanged: the group point is now (2,10), the last pair's
    // midpoint is (2,0), and the result points down.
    axsp.SetPoints({{0, 10}, {2, 10}, {3, 10}, {0, 0}, {4, 0}});
    ExpectDirection(axsp.GetDirection(), 0.0, 1.0); // not turned to any half-plane
    axsp.SetPoints({{0, 0}, {2, 0}, {3, 0}, {0, 10}});
    ExpectDirection(axsp.GetDirection(), 0.0, 0.0);
    // All points coincide, so the axis has no length. The result must be the zero vector and not
    // the outcome of a division by zero.
    axsp.SetPoints({{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}});
    ExpectDirection(axsp.GetDirection(), 0.0, 0.0);
}

TEST(AOLines, FiveClicksMakeTheSpinousToolAndASurplusAbandonsIt)
{
    FakeImage image;
    CAnnotationChiroAOAXSP axsp;
    for (std::size_t i = 0; i < kAxspPoints.size(); ++i) {
        const bool last = i + 1 == kAxspPoints.size();
        EXPECT_EQ(axsp.OnLButtonDown(image, kAxspPoints[i]), last) << "click " << i;
        // The move is sent after the last click too, and just its return value is left open there.
        // The comparison below then shows that a finished tool no longer lets its last point
        // follow the pointer.
        EXPECT_TRUE(axsp.OnMouseMove(image, {1, 2}) || last);
    }
    EXPECT_EQ(axsp.GetPoints(), kAxspPoints);
    EXPECT_EQ(axsp.GetState(), CTarnAnnotation::kStateIdle);

    CAnnotationChiroAOAXSP surplus;
    surplus.SetPoints({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    EXPECT_TRUE(surplus.OnLButtonDown(image, {9, 9}));
    EXPECT_EQ(surplus.GetState(), CTarnAnnotation::kStatePassive);
    // The surplus click is neither added nor does it trim the list: the six points stay as they
    // were.
    EXPECT_EQ(surplus.GetPoints().size(), 6u);
}

TEST(AOLines, TheAnalysisKeyHidesTheVerticalGuideWhichTheXmlDoesNotKeep)
{
    FakeImage image;
    const AnnotationPtr axsp = ReadFigure("TA_ANNO_CHIRO_AO_AXSP", kAxspPoints);
    auto& tool = dynamic_cast<CAnnotationChiroAOAXSP&>(*axsp);
    // A key the tool does not handle must return false and leave the guide showing.
    EXPECT_FALSE(tool.OnKeyDown(image, 190, 1));
    EXPECT_TRUE(tool.ShowsVerticalLine());
    EXPECT_TRUE(tool.OnKeyDown(image, kKeyAnalysis, 1));
    EXPECT_FALSE(tool.ShowsVerticalLine());
    g::RecordingCanvas hidden;
    tool.Draw(image, hidden);
    // A cross is two strokes, so this makes seven lines. The full figure has eight, the last being
    // the guide.
    EXPECT_EQ(hidden.CallsOf(g::CallKind::DrawLine).size(), 3u * 2 + 1) << "three crosses and the axis";

    // The flag is off at this point, so a guide that shows after reading back comes from the
    // default and not from the XML.
    const AnnotationPtr reread = CreateAnnotationFromXml(ParseXml(WrittenXml(tool)));
    EXPECT_TRUE(dynamic_cast<CAnnotationChiroAOAXSP&>(*reread).ShowsVerticalLine());
    EXPECT_TRUE(
        dynamic_cast<CAnnotationChiroAOAXSP&>(*CreateAnnotation("TA_ANNO_CHIRO_AO_AXSP", axsp)).ShowsVerticalLine() ==
        false)
        << "a copy keeps the flag";
}

// The order of the DrawLine calls is part of what is tested: strokes 0 to 5 are the three crosses,
// 6 is the axis and 7 is the guide. Other tests below pick lines by these positions, so a change
// in drawing order affects them as well.
TEST(AOLines, SpinousFigureOnTheBurnPathHasHandlesCrossesAxisAndTheDashedGuide)
{
    FakeImage image;
    const AnnotationPtr axsp = ReadFigure("TA_ANNO_CHIRO_AO_AXSP", kAxspPoints);
    g::RecordingCanvas canvas;
    axsp->Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 5u);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 8u);
    const std::vector<g::PointF> crosses = CrossCentres(canvas);
    EXPECT_EQ(crosses[0], g::PointF(200, 300));
    // The group point: halfway from (200,300) to (205,320) is (202.5,310), truncated to whole
    // pixels.
    EXPECT_EQ(crosses[1], g::PointF(202, 310));
    EXPECT_EQ(crosses[2], g::PointF(210, 400));
    // A quarter of the axis's length beyond the group point.
    EXPECT_EQ(lines[6].points, (std::vector<g::PointF>{{210, 400}, {200, 287.5}}));
    // The guide is vertical through the last pair's midpoint and reaches 2000 pixels each way: 400
    // + 2000 and 400 - 2000.
    EXPECT_EQ(lines[7].points, (std::vector<g::PointF>{{210, 2400}, {210, -1600}}));
    EXPECT_EQ(lines[7].pen->GetDashStyle(), g::DashStyle::Dash);
    EXPECT_EQ(lines[6].pen->GetDashStyle(), g::DashStyle::Solid);
    EXPECT_TRUE(LabelTexts(canvas).empty()) << "no label at rest";
}

TEST(AOLines, TheGuideTakesTheNextColourSetAndTheFirstAfterTheLast)
{
    ScopedDisplaySettings keep;
    // Each set holds the normal colour and then the alternate one. With two sets, a figure in set
    // 0 takes its guide from set 1, and a figure in set 1 wraps round to set 0. The alternate flag
    // selects the same position in the neighbouring set.
    DisplaySettings().colorSets = {{0xFF110000u, 0xFF220000u}, {0xFF003300u, 0xFF004400u}};
    FakeImage image;
    struct Case {
        int colorSet;
        bool alternate;
        std::uint32_t guide;
    } cases[] = {{0, false, 0xFF003300u}, {0, true, 0xFF004400u}, {1, false, 0xFF110000u}, {1, true, 0xFF220000u}};
    for (const Case& c : cases) {
        const AnnotationPtr axsp = ReadFigure("TA_ANNO_CHIRO_AO_AXSP", kAxspPoints);
        axsp->SetColorSet(c.colorSet);
        axsp->SetAlternateColor(c.alternate);
        g::RecordingCanvas canvas;
        axsp->Draw(image, canvas);
        const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
        // The guide is drawn last and a cross stroke first, so back() and front() compare the
        // guide with the figure itself.
        EXPECT_EQ(lines.back().pen->GetColor().argb, c.guide) << c.colorSet << c.alternate;
        EXPECT_EQ(lines.front().pen->GetColor().argb, axsp->GetColor(false)) << "the figure keeps its own colour";
    }
}

// A plane line the test lays where it wants, filed under the key it is given.
void AddPlaneLine(FakeImage& image, const std::string& key, const std::string& type, std::vector<POINT> points,
                  const std::string& alias = "")
{
    // An empty alias makes a plain test annotation; otherwise it is one that reports the given
    // alias as well as its type.
    auto line =
        alias.empty() ? std::make_shared<TestAnnotation>(type) : std::make_shared<AliasedTestAnnotation>(type, alias);
    line->SetPoints(points);
    // The key is passed separately from the type, so a test can tell a lookup by key from one by
    // type or alias.
    image.annotations.Insert(key, line);
}

TEST(AOLines, TheSpinousAxisEndsOnThePlaneLineFiledUnderItsExactName)
{
    struct Case {
        const char* key;
        const char* type;
        const char* alias;
        // The plane at y = 290 crosses the axis between the group point at y = 310 and the free
        // end at y = 287.5. Both possible ends have x = 200 after truncation, so it is y that
        // tells whether the plane line was found.
        g::PointF end;
    } cases[] = {
        {"TA_ANNO_CHIRO_AO_AFP", "TA_ANNO_CHIRO_AO_AFP", "", {200, 290}},
        {"TA_ANNO_CHIRO_EPIC_FAP", "TA_ANNO_CHIRO_EPIC_FAP", "", {200, 290}},
        // The axis looks for the key only: a PL line of another name that counts as the AO one by its alias
        // does not stop it.
        {"TA_ANNO_CHIRO_ORTHO_PL", "TA_ANNO_CHIRO_ORTHO_PL", "TA_ANNO_CHIRO_AO_AFP", {200, 287.5}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        AddPlaneLine(image, c.key, c.type, {{0, 290}, {400, 290}}, c.alias);
        const AnnotationPtr axsp = ReadFigure("TA_ANNO_CHIRO_AO_AXSP", kAxspPoints);
        g::RecordingCanvas canvas;
        axsp->Draw(image, canvas);
        // The meeting (200.2, 290) is truncated to the pixel.
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine)[6].points[1], c.end) << c.key;
    }
}

// The plane line is looked up after the crosses are drawn, so they remain while the axis and the
// guide are missing. Draw must log the error and return normally; an exception that escaped would
// fail the test.
TEST(AOLines, APlaneLineWithoutTwoPointsStopsTheFigureAfterItsCrossesWithTheErrorLogged)
{
    FakeImage image;
    // With a single point the line is found under its key but has no direction to intersect with.
    AddPlaneLine(image, "TA_ANNO_CHIRO_AO_AFP", "TA_ANNO_CHIRO_AO_AFP", {{5, 5}});
    LogCapture log;
    const AnnotationPtr axsp = ReadFigure("TA_ANNO_CHIRO_AO_AXSP", kAxspPoints);
    g::RecordingCanvas canvas;
    axsp->Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 6u) << "the three crosses only";
    EXPECT_EQ(log.Count("ERROR: Exception: ["), 1);

    const AnnotationPtr fcl = ReadFigure("TA_ANNO_CHIRO_AO_FCL", {{100, 100}, {100, 110}});
    g::RecordingCanvas nothing;
    fcl->Draw(image, nothing);
    // The FCL figure has no crosses or handles, so failing at the plane line leaves it without any
    // line.
    EXPECT_TRUE(nothing.CallsOf(g::CallKind::DrawLine).empty());
    // The log is still the same capture, so this count includes the error from the spinous figure
    // above.
    EXPECT_EQ(log.Count("ERROR: Exception: ["), 2);
}

TEST(AOLines, TheFCLLineEndsOnTheFirstPlaneLineFoundByTypeOrAliasTheVSLNever)
{
    struct Case {
        const char* key;
        const char* type;
        const char* alias;
        // The line has length 10 and is drawn ten lengths beyond either point, from y = 100 - 100
        // = 0 to y = 110 + 100 = 210. A plane line at y = 200 cuts the lower end short. The upper
        // end stays at (100,0) in each row.
        g::PointF fclEnd;
    } cases[] = {
        {"", "", "", {100, 210}}, // eleven line lengths beyond point 0
        {"TA_ANNO_CHIRO_AO_AFP", "TA_ANNO_CHIRO_AO_AFP", "", {100, 200}},
        {"TA_ANNO_CHIRO_EPIC_FAP", "TA_ANNO_CHIRO_EPIC_FAP", "", {100, 200}},
        {"TA_ANNO_CHIRO_ORTHO_PL", "TA_ANNO_CHIRO_ORTHO_PL", "TA_ANNO_CHIRO_UC_PL", {100, 200}},
        {"TA_ANNO_CHIRO_ZZZ", "TA_ANNO_CHIRO_ZZZ", "TA_ANNO_CHIRO_AO_AFP", {100, 200}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        // An empty key means that no plane line is filed, which is the case with the uncut end.
        if (*c.key) {
            AddPlaneLine(image, c.key, c.type, {{0, 200}, {400, 200}}, c.alias);
        }
        for (const char* type : {"TA_ANNO_CHIRO_AO_FCL", "TA_ANNO_CHIRO_AO_VSL"}) {
            const AnnotationPtr line = ReadFigure(type, {{100, 100}, {100, 110}});
            g::RecordingCanvas canvas;
            line->Draw(image, canvas);
            const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
            ASSERT_EQ(lines.size(), 1u);
            // Comparing through std::string compares the text; two char pointers would be compared
            // by address.
            const bool fcl = type == std::string("TA_ANNO_CHIRO_AO_FCL");
            EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{100, 0}, fcl ? c.fclEnd : g::PointF(100, 210)}))
                << type << " with " << c.key;
            EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty()) << "no handles";
        }
    }
}

TEST(AOLines, ComputedLinesOfAnotherPointCountDrawNothing)
{
    FakeImage image;
    for (const std::vector<POINT>& points : {std::vector<POINT>{{1, 1}}, std::vector<POINT>{{1, 1}, {2, 2}, {3, 3}}}) {
        const AnnotationPtr fcl = ReadFigure("TA_ANNO_CHIRO_AO_FCL", points);
        g::RecordingCanvas canvas;
        fcl->Draw(image, canvas);
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty());
        // Drawing requires exactly two points, but the direction needs at least two and uses the
        // first two. From (1,1) and (2,2) that gives (-0.7071,-0.7071), the upward reading, while
        // a single point gives zero.
        ExpectDirection(fcl->GetDirection(), points.size() >= 2 ? -0.7071 : 0.0, points.size() >= 2 ? -0.7071 : 0.0);
    }
}

TEST(AOLines, AComputedLineReadWithoutPointsHasNoneAndReadsBackTheSame)
{
    // The origin points a new line starts with stand in for the creator's; a line read from XML holds only the
    // points the XML gives, so what it writes reads back as the same line.
    for (const char* xml : {R"(<annotation type="TA_ANNO_CHIRO_AO_VSL" colorset="0" id="INVALID"><points count="0"/></annotation>)",
                            R"(<annotation type="TA_ANNO_CHIRO_AO_FCL" colorset="0" id="INVALID"/>)"}) {
        SCOPED_TRACE(xml);
        const AnnotationPtr line = CreateAnnotationFromXml(ParseXml(xml));
        ASSERT_NE(line, nullptr);
        // This would fail if reading kept the two origin points of a freshly constructed line.
        EXPECT_TRUE(line->GetPoints().empty());
        const std::string written = WrittenXml(*line);
        const AnnotationPtr again = CreateAnnotationFromXml(ParseXml(written));
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->GetPoints().empty());
        // The written texts are compared with each other and not with the input, since an empty
        // point list can be spelled in both of the ways above.
        EXPECT_EQ(WrittenXml(*again), written);
    }
}

// The vertex line shows its elevation, positive when it rises to the right. The computed lines
// show their lean from the vertical, negative when the upper end lies left. In both cases the
// order of the two points does not change the sign.
TEST(AOLines, LabelsShowTheLeanOrElevationWhileCreatedDraggedOrHovered)
{
    struct Case {
        const char* type;
        std::vector<POINT> points;
        const char* text;
        // The label's corner. For the vertex line it is the second point moved by (10,10): (10,0)
        // gives (20,10). For the computed lines it is the midpoint moved down by 20: (5,5) gives
        // (5,25).
        g::PointF at;
    } cases[] = {
        {"TA_ANNO_CHIRO_AO_VAL", {{0, 10}, {10, 0}}, "45.00\xC2\xB0", {20, 10}},
        {"TA_ANNO_CHIRO_AO_VAL", {{0, 0}, {10, 10}}, "-45.00\xC2\xB0", {20, 20}},
        {"TA_ANNO_CHIRO_AO_VAL", {{10, 0}, {0, 10}}, "45.00\xC2\xB0", {10, 20}},
        {"TA_ANNO_CHIRO_AO_FCL", {{0, 0}, {10, 10}}, "-45.00\xC2\xB0", {5, 25}},
        {"TA_ANNO_CHIRO_AO_FCL", {{10, 0}, {0, 10}}, "45.00\xC2\xB0", {5, 25}},
        {"TA_ANNO_CHIRO_AO_FCL", {{50, 0}, {50, 100}}, "0.00\xC2\xB0", {50, 70}},
        {"TA_ANNO_CHIRO_AO_VSL", {{10, 10}, {0, 0}}, "-45.00\xC2\xB0", {5, 25}},
        // The spinous axis from (210,400) to (200,287.5) leans left going up: its lower end lies right.
        {"TA_ANNO_CHIRO_AO_AXSP", kAxspPoints, "-5.08\xC2\xB0", {220, 300}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        for (int state : {CTarnAnnotation::kStateCreating, CTarnAnnotation::kStateDragging,
                          CTarnAnnotation::kStateHover, CTarnAnnotation::kStateIdle, CTarnAnnotation::kStatePassive}) {
            // A new figure is read for each state, so nothing from an earlier state or draw can
            // carry over.
            const AnnotationPtr figure = ReadFigure(c.type, c.points);
            figure->SetState(state);
            g::RecordingCanvas canvas;
            const std::vector<g::DrawCall> labels = DrawnLabels(*figure, image, canvas);
            // Idle and passive are expected to give no label; the other three states give exactly
            // one.
            if (!ShowsHandles(state)) {
                EXPECT_TRUE(labels.empty()) << c.type << " state " << state;
                continue;
            }
            ASSERT_EQ(labels.size(), 1u) << c.type << " state " << state;
            EXPECT_EQ(labels[0].text, c.text) << c.type;
            EXPECT_EQ(labels[0].rect.x, c.at.x) << c.type;
            EXPECT_EQ(labels[0].rect.y, c.at.y) << c.type;
        }
    }
}

TEST(AOLines, TheVertexAtlasLineRunsTwentyLengthsBeyondItsPointsWithHandlesInEveryState)
{
    FakeImage image;
    const AnnotationPtr val = ReadFigure("TA_ANNO_CHIRO_AO_VAL", {{100, 100}, {110, 100}});
    g::RecordingCanvas canvas;
    val->Draw(image, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 2u);
    // The line is 10 long, so twenty lengths are 200: it runs from 100 - 200 = -100 to 110 + 200 =
    // 310.
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine)[0].points, (std::vector<g::PointF>{{-100, 100}, {310, 100}}));
}

TEST(AOLines, DirectionsReadTheVertexLineRightwardAndTheComputedLinesUpward)
{
    struct Case {
        const char* type;
        std::vector<POINT> points;
        // Point order must not matter. The vertex and atlas plane lines are turned so that x is
        // positive: (300,190) to (100,200) reads as (200,-10), which is (0.9988,-0.0499) at unit
        // length. The FCL and VSL lines are turned so that y is negative, which is up on the
        // image. Two equal points give zero.
        double x, y;
    } cases[] = {
        {"TA_ANNO_CHIRO_AO_VAL", {{0, 0}, {10, 10}}, 0.7071, 0.7071},
        {"TA_ANNO_CHIRO_AO_VAL", {{10, 20}, {0, 20}}, 1.0, 0.0},
        {"TA_ANNO_CHIRO_EPIC_HAP", {{10, 10}, {0, 0}}, 0.7071, 0.7071},
        {"TA_ANNO_CHIRO_AO_FCL", {{0, 10}, {0, 0}}, 0.0, -1.0},
        {"TA_ANNO_CHIRO_AO_FCL", {{0, 0}, {0, 10}}, 0.0, -1.0},
        {"TA_ANNO_CHIRO_AO_VSL", {{0, 0}, {10, 10}}, -0.7071, -0.7071},
        {"TA_ANNO_CHIRO_AO_AFP", {{300, 190}, {100, 200}}, 0.9988, -0.0499},
        {"TA_ANNO_CHIRO_AO_FCL", {{5, 5}, {5, 5}}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ExpectDirection(ReadFigure(c.type, c.points)->GetDirection(), c.x, c.y);
    }
}

// At zoom 2 the segment lies on the screen from (200,200) to (200,300). A pointer 4 pixels to the
// side hits and one 5 pixels away misses. Pointers 10 pixels past either end miss too, although
// the drawn line goes on far beyond its points.
TEST(AOLines, ComputedLinesAreHitAlongTheirSegmentAndNeverMoved)
{
    FakeImage image;
    image.SetZoom(2.0, 2.0);
    const AnnotationPtr fcl = ReadFigure("TA_ANNO_CHIRO_AO_FCL", {{100, 100}, {100, 150}});
    struct Case {
        POINT pointer;
        int code;
    } cases[] = {{{200, 250}, 1}, {{204, 250}, 1}, {{205, 250}, 0}, {{200, 200}, 1}, {{200, 190}, 0}, {{200, 310}, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(fcl->HitTest(image, c.pointer), c.code) << c.pointer.x << "," << c.pointer.y;
    }
    fcl->BeginDrag(image, {200, 250}, 1);
    // The drag begins with the code that the hit test returned, yet the move is refused and the
    // points stay where they were.
    EXPECT_FALSE(fcl->OnMouseDrag(image, {260, 250}));
    EXPECT_EQ(fcl->GetPoints(), (std::vector<POINT>{{100, 100}, {100, 150}}));
    image.fail.imageToScreen = true;
    // The pointer is the one that hit in the first row, so the miss comes from the failed
    // conversion alone.
    EXPECT_EQ(fcl->HitTest(image, {200, 250}), 0);
}

TEST(AOLines, EveryLineEmptiesTheUpdateRegionWhenItsPointsConvert)
{
    for (const char* type : {"TA_ANNO_CHIRO_AO_AXSP", "TA_ANNO_CHIRO_AO_VAL", "TA_ANNO_CHIRO_AO_FCL",
                             "TA_ANNO_CHIRO_AO_VSL", "TA_ANNO_CHIRO_AO_AFP"}) {
        FakeImage image;
        // All tools get the same five points, including those that draw with two, so clearing the
        // region does not depend on the point count being right.
        const AnnotationPtr figure = ReadFigure(type, kAxspPoints);
        g::Region region(g::RectF(0, 0, 512, 512));
        figure->AddUpdateRegion(image, region);
        EXPECT_TRUE(region.IsEmpty()) << type;
    }
    FakeImage failing;
    failing.fail.imageToScreen = true;
    const AnnotationPtr fcl = ReadFigure("TA_ANNO_CHIRO_AO_FCL", {{1, 1}, {2, 2}});
    g::Region region(g::RectF(0, 0, 512, 512));
    fcl->AddUpdateRegion(failing, region);
    // Any point inside the starting box would do. That it is still covered shows that the failed
    // conversion stopped the call before it changed the region.
    EXPECT_TRUE(region.IsVisible({10.5, 10.5})) << "left untouched when the points cannot be placed";
}

// The side is decided by the lean of the FCL line in the image's list. If its upper end lies left
// of its lower end the reference points change places, in whichever order its points are stored.
// An upright line, a lean to the right or no FCL line at all leaves them as they are.
TEST(AOLines, TheAtlasPlaneLineExchangesItsReferencePointsAgainstTheFCLLine)
{
    struct Case {
        std::vector<POINT> fcl;
        bool swapped;
    } cases[] = {
        {{{90, 0}, {100, 100}}, true}, // leaning left going up
        {{{100, 100}, {90, 0}}, true}, {{{110, 0}, {100, 100}}, false}, {{{100, 0}, {100, 100}}, false}, {{}, false},
    };
    for (const Case& c : cases) {
        FakeImage image;
        if (!c.fcl.empty()) {
            image.annotations.Add(ReadFigure("TA_ANNO_CHIRO_AO_FCL", c.fcl));
        }
        const AnnotationPtr afp = ReadFigure("TA_ANNO_CHIRO_AO_AFP", {{100, 100}, {300, 100}, {50, 150}, {350, 180}});
        auto& line = dynamic_cast<CAnnotationChiroAOAFP&>(*afp);
        EXPECT_EQ(line.CheckCSLSide(image), c.swapped) << c.fcl.size();
        // The right reference point (350,180) is measured unless the sides are exchanged.
        EXPECT_DOUBLE_EQ(line.GetValue(image), c.swapped ? 50.0 : 80.0);
    }
    // The generic PL line takes its side from the upper-cervical CSL line, not from the FCL line.
    FakeImage image;
    // This is the FCL line of the first row above, which does exchange the sides of the AO tool,
    // so false here shows that the generic line pays no attention to it.
    image.annotations.Add(ReadFigure("TA_ANNO_CHIRO_AO_FCL", {{90, 0}, {100, 100}}));
    CAnnotationChiroUCPL generic;
    generic.SetPoints({{100, 100}, {300, 100}, {50, 150}, {350, 180}});
    EXPECT_FALSE(generic.CheckCSLSide(image));
}

} // namespace
