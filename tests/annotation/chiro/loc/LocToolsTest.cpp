// The basic and S-curve LOC tools: the wedge that holds the chosen point, the arcs and labels drawn, the
// lines that make no angle, creation and handle drags.
#include "annotation/chiro/loc/AnnotationChiroLOCBasic.h"
#include "annotation/chiro/loc/AnnotationChiroLOCSCurve.h"
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// A horizontal line and a falling diagonal meeting at (100, 100) at 45 degrees.
const std::vector<POINT> kTwoLines{{0, 100}, {200, 100}, {0, 0}, {200, 200}};

std::vector<POINT> With(std::vector<POINT> points, std::vector<POINT> more)
{
    points.insert(points.end(), more.begin(), more.end());
    return points;
}

template <class Tool>
std::shared_ptr<Tool> ToolFromXml(const std::vector<POINT>& points)
{
    auto tool = std::dynamic_pointer_cast<Tool>(FigureFromXml(Tool::kTypeName, points));
    EXPECT_TRUE(tool);
    return tool;
}

TEST(ChiroLocBasic, TheWedgeOfTheFifthPointIsDrawnAsADashedArcWithItsValue)
{
    CElementList elements;
    CBurnAnnoOverlayImage burn(elements, 512, 512, OverlayGeometry(), nullptr);
    FakeImage fake;
    for (CTarnImage* image : std::initializer_list<CTarnImage*>{&burn, &fake}) {
        const auto tool = ToolFromXml<CAnnotationChiroLOCBasic>(With(kTwoLines, {{30, 80}}));
        EXPECT_FALSE(tool->GetResult().valid) << "not measured before it is drawn";
        g::RecordingCanvas canvas;
        const std::vector<g::DrawCall> labels = DrawnLabels(*tool, *image, canvas);

        EXPECT_DOUBLE_EQ(tool->GetResult().value, 45.0);
        EXPECT_TRUE(tool->GetResult().valid);
        const auto arcs = canvas.CallsOf(g::CallKind::DrawArc);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_EQ(arcs[0].rect, g::RectF(27, 27, 145, 145));
        EXPECT_DOUBLE_EQ(arcs[0].start, 180.0);
        EXPECT_DOUBLE_EQ(arcs[0].sweep, 45.0);
        EXPECT_EQ(arcs[0].pen->GetDashStyle(), g::DashStyle::Dash);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, "45.00");
        EXPECT_EQ(labels[0].rect.x, 30);
        EXPECT_EQ(labels[0].rect.y, 80);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 5u);
        // Both lines run on 400 pixels beyond their points.
        const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{-400, 100}, {600, 100}}));
        EXPECT_EQ(lines[1].points, (std::vector<g::PointF>{{-283, -283}, {483, 483}}));
    }
}

TEST(ChiroLocBasic, EachOfTheFourWedgesGivesItsAngleStartAndSign)
{
    struct Case {
        POINT wedgePoint;
        double value; // negative only between the diagonal's upper arm and the horizontal's right arm
        double start;
        double sweep;
    };
    const Case cases[] = {
        {{30, 80}, 45.0, 180.0, 45.0},      // between the left arm and the upper-left arm
        {{170, 120}, 45.0, 0.0, 45.0},      // the opposite wedge
        {{100, 50}, -135.0, -135.0, 135.0}, // above the meeting point
        {{100, 150}, 135.0, 45.0, 135.0},   // below it
    };
    for (const Case& c : cases) {
        FakeImage image;
        const auto tool = ToolFromXml<CAnnotationChiroLOCBasic>(With(kTwoLines, {c.wedgePoint}));
        g::RecordingCanvas canvas;
        tool->Draw(image, canvas);
        EXPECT_NEAR(tool->GetResult().value, c.value, 1e-9) << c.wedgePoint.x << "," << c.wedgePoint.y;
        const auto arcs = canvas.CallsOf(g::CallKind::DrawArc);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_NEAR(arcs[0].start, c.start, 1e-9);
        EXPECT_NEAR(arcs[0].sweep, c.sweep, 1e-9);
    }
}

TEST(ChiroLocBasic, WithoutAllFivePointsNothingIsMeasuredOrReported)
{
    FakeImage image;
    const auto tool = ToolFromXml<CAnnotationChiroLOCBasic>(kTwoLines);
    g::RecordingCanvas canvas;
    tool->Draw(image, canvas);
    EXPECT_FALSE(tool->GetResult().valid);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 2u);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 4u);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawArc).empty());
    EXPECT_TRUE(canvas.Texts().empty());
}

TEST(ChiroLocBasic, LinesThatMakeNoProperAngleNeverGiveANumberThatIsNot)
{
    struct Case {
        const char* what;
        std::vector<POINT> points;
        bool valid;
        const char* label; // nullptr: no label
        bool arc;
    };
    const Case cases[] = {
        // Parallel lines do not bend against each other: no meeting point to draw an arc round.
        {"parallel", {{0, 100}, {200, 100}, {0, 150}, {200, 150}, {100, 120}}, true, "0.00", false},
        {"a line of no length", {{0, 100}, {200, 100}, {50, 50}, {50, 50}, {100, 120}}, false, nullptr, false},
        // The fifth point on the meeting point: a circle of no size is not drawn, the value still is.
        {"wedge point on the meeting point", With(kTwoLines, {{100, 100}}), true, "135.00", false},
        // Nearly parallel lines meet far beyond the coordinate range.
        {"meeting beyond the range", {{0, 0}, {200, 0}, {0, 100000}, {100000, 99999}, {100, 10}}, true, "0.00", true},
    };
    for (const Case& c : cases) {
        FakeImage image;
        const auto tool = ToolFromXml<CAnnotationChiroLOCBasic>(c.points);
        g::RecordingCanvas canvas;
        const std::vector<g::DrawCall> labels = DrawnLabels(*tool, image, canvas);
        EXPECT_EQ(tool->GetResult().valid, c.valid) << c.what;
        EXPECT_TRUE(std::isfinite(tool->GetResult().value)) << c.what;
        if (c.label) {
            ASSERT_EQ(labels.size(), 1u) << c.what;
            EXPECT_EQ(labels[0].text, c.label) << c.what;
        } else {
            EXPECT_TRUE(labels.empty()) << c.what;
        }
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawArc).size(), c.arc ? 1u : 0u) << c.what;
    }
}

TEST(ChiroLocBasic, FiveClicksCreateTheToolAndHandlesMoveItsPoints)
{
    FakeImage image;
    CAnnotationChiroLOCBasic tool;
    for (POINT click : std::vector<POINT>{{0, 100}, {200, 100}, {0, 0}, {200, 200}}) {
        EXPECT_FALSE(tool.OnLButtonDown(image, click));
    }
    EXPECT_TRUE(tool.OnMouseMove(image, {170, 120}));
    EXPECT_DOUBLE_EQ(tool.GetResult().value, 45.0) << "measured while the fifth point follows the pointer";
    EXPECT_TRUE(tool.OnLButtonDown(image, {100, 50}));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(tool.GetPoints().size(), 5u);
    EXPECT_DOUBLE_EQ(tool.GetResult().value, -135.0);
    EXPECT_TRUE(tool.GetResult().valid);

    tool.BeginDrag(image, {100, 50}, CTarnAnnotation::kHitHandle + 4);
    EXPECT_TRUE(tool.OnMouseDrag(image, {30, 80}));
    EXPECT_EQ(tool.GetPoints()[4], (POINT{30, 80}));
    EXPECT_DOUBLE_EQ(tool.GetResult().value, 45.0);
    tool.EndDrag(true);
    tool.BeginDrag(image, {30, 80}, CTarnAnnotation::kHitHandle + 5);
    EXPECT_FALSE(tool.OnMouseDrag(image, {0, 0})) << "no sixth handle";
    tool.EndDrag(true);
    tool.BeginDrag(image, {50, 100}, 1);
    EXPECT_TRUE(tool.OnMouseDrag(image, {0, 0}));
    EXPECT_EQ(tool.GetPoints()[0], (POINT{0, 100})) << "the body does not move";
}

// Upper line meeting the middle line at (200, 200) at about 14.04 degrees; lower line meeting it at (500, 200)
// at about 26.57 degrees; the middle line is horizontal.
const std::vector<POINT> kSCurve{{0, 150},   {400, 250}, {100, 400}, {500, 200},
                                 {300, 200}, {100, 200}, {150, 195}, {400, 220}};

TEST(ChiroLocSCurve, BothAnglesAgainstTheMiddleLineAreDrawnAndHandedOn)
{
    FakeImage image;
    const auto tool = ToolFromXml<CAnnotationChiroLOCSCurve>(kSCurve);
    EXPECT_FALSE(tool->IsComputed());
    g::RecordingCanvas canvas;
    const std::vector<g::DrawCall> labels = DrawnLabels(*tool, image, canvas);

    const double upper = std::atan(0.25) * 180.0 / std::numbers::pi, lower = std::atan(0.5) * 180.0 / std::numbers::pi;
    const CVector3 d = tool->GetDirection();
    EXPECT_NEAR(d.x, -upper, 1e-9);
    EXPECT_NEAR(d.y, lower, 1e-9);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "14.04");
    EXPECT_EQ(labels[0].rect.x, 150);
    EXPECT_EQ(labels[1].text, "26.57");
    EXPECT_EQ(labels[1].rect.x, 400);
    const auto arcs = canvas.CallsOf(g::CallKind::DrawArc);
    ASSERT_EQ(arcs.size(), 2u);
    // The upper wedge lies left of the meeting point, between the middle line and the rising upper line.
    EXPECT_EQ(arcs[0].rect, g::RectF(149, 149, 101, 101)); // half-side |(-50, -5)| = 50.25
    EXPECT_NEAR(arcs[0].start, 180.0, 1e-9);
    EXPECT_NEAR(arcs[0].sweep, upper, 1e-9);
    EXPECT_EQ(arcs[1].rect, g::RectF(398, 98, 203, 203)); // half-side |(-100, 20)| = 101.98
    EXPECT_NEAR(arcs[1].start, 540.0 - lower, 1e-9);
    EXPECT_NEAR(arcs[1].sweep, lower, 1e-9);
    // Upper line 400 beyond its points, lower and middle lines 200.
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{-388, 53}, {788, 347}}));
    // The run-on step (178.9, -89.4) becomes (179, -88): each part + 0.5, truncated.
    EXPECT_EQ(lines[1].points, (std::vector<g::PointF>{{-79, 488}, {679, 112}}));
    EXPECT_EQ(lines[2].points, (std::vector<g::PointF>{{-100, 200}, {500, 200}}));
}

TEST(ChiroLocSCurve, WithoutEightPointsOrWithALineOfNoLengthThereAreNoAngles)
{
    std::vector<POINT> noLength = kSCurve;
    noLength[5] = noLength[4];
    for (const std::vector<POINT>& points : {std::vector<POINT>(kSCurve.begin(), kSCurve.begin() + 7), noLength}) {
        FakeImage image;
        const auto tool = ToolFromXml<CAnnotationChiroLOCSCurve>(points);
        g::RecordingCanvas canvas;
        tool->Draw(image, canvas);
        EXPECT_FALSE(tool->IsComputed());
        EXPECT_TRUE(canvas.Texts().empty());
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawArc).empty());
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), points.size());
    }
}

TEST(ChiroLocSCurve, EightClicksCreateTheToolAndItsAnglesFollowAHandle)
{
    FakeImage image;
    CAnnotationChiroLOCSCurve tool;
    for (std::size_t i = 0; i + 1 < kSCurve.size(); ++i) {
        EXPECT_FALSE(tool.OnLButtonDown(image, kSCurve[i]));
    }
    EXPECT_FALSE(tool.IsComputed());
    EXPECT_TRUE(tool.OnLButtonDown(image, kSCurve.back()));
    EXPECT_EQ(tool.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_TRUE(tool.IsComputed());
    EXPECT_NEAR(tool.GetDirection().y, std::atan(0.5) * 180.0 / std::numbers::pi, 1e-9);

    // The lower line turned to fall at 45 degrees onto the middle line.
    tool.BeginDrag(image, kSCurve[2], CTarnAnnotation::kHitHandle + 2);
    EXPECT_TRUE(tool.OnMouseDrag(image, {300, 400}));
    EXPECT_NEAR(tool.GetDirection().y, 45.0, 1e-9);
}

} // namespace
