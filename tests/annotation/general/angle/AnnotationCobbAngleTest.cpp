/*
 * Exercises a figure of two separate lines and a label point, which reads the angle at the place
 * where the lines meet. Points 0 and 1 make the first line, 2 and 3 the second, and point 4 is the
 * label, which selects the wedge or the rest of the full turn and also sets the arc's radius. Most
 * tests draw a ready-made figure onto a RecordingCanvas and inspect text, arcs and lines. Parallel
 * and nearly parallel lines get their own tests, since their meeting point is missing or too far
 * away to be a pixel.
 */
#include "annotation/general/angle/AnnotationCobbAngle.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// End plates at 30.03 degrees meeting at (10,100).
std::vector<POINT> EndPlates(POINT label)
{
    return {{10, 100}, {210, 100}, {10, 100}, {183, 0}, label};
}

TEST(AnnotationCobbAngle, LabelPointChoosesTheAngleOrItsReflex)
{
    struct Case {
        std::vector<POINT> points;
        const char* text;
    };
    // The wedge is 30.03 degrees, so the long way round is 360 - 30.03 = 329.97, printed as 330.0.
    // In the 135 degree cases the label at (120,180) lies inside the wedge, and the other two lie
    // outside and read 360 - 135 = 225.
    const Case cases[] = {
        {EndPlates({150, 80}), "30.0\xC2\xB0"},
        {EndPlates({150, 120}), "330.0\xC2\xB0"}, // the same side of both arm lines
        // Opposite the wedge, between the arm lines but behind both arms.
        {{{100, 100}, {300, 100}, {100, 100}, {273, 0}, {63, 110}}, "330.0\xC2\xB0"},
        // Each line drawn the other way round: the arms still run to the farther ends.
        {{{210, 100}, {10, 100}, {183, 0}, {10, 100}, {150, 80}}, "30.0\xC2\xB0"},
        // Arms at 135 degrees: opposite the wedge the label lies behind one arm only, either one.
        {{{100, 100}, {200, 100}, {100, 100}, {0, 200}, {120, 0}}, "225.0\xC2\xB0"},
        {{{100, 100}, {200, 100}, {100, 100}, {0, 200}, {0, 80}}, "225.0\xC2\xB0"},
        {{{100, 100}, {200, 100}, {100, 100}, {0, 200}, {120, 180}}, "135.0\xC2\xB0"},
    };
    FakeImage image;
    for (const Case& c : cases) {
        auto cobb = RestingTool<CAnnotationCobbangle>(c.points);
        g::RecordingCanvas canvas;
        cobb->Draw(image, canvas);
        ASSERT_FALSE(canvas.Texts().empty()) << c.text;
        EXPECT_EQ(canvas.Texts().back(), c.text);
        const g::DrawCall text = canvas.CallsOf(g::CallKind::DrawString).back();
        // Point 4 is the label, and the text starts 4 to the right of it at the same height.
        EXPECT_EQ(text.rect.x, c.points[4].x + 4);
        EXPECT_EQ(text.rect.y, c.points[4].y);
    }
}

TEST(AnnotationCobbAngle, ArcSpansTheWedgeOfTheLabelAroundTheIntersection)
{
    FakeImage image;
    auto cobb = RestingTool<CAnnotationCobbangle>(EndPlates({150, 80}));
    g::RecordingCanvas canvas;
    cobb->Draw(image, canvas);
    const std::vector<g::DrawCall> arcs = canvas.CallsOf(g::CallKind::DrawArc);
    ASSERT_EQ(arcs.size(), 1u);
    // The second arm runs 173 right and 100 up. Up is negative in drawing angles, so the arc
    // starts at -30.03 and sweeps 30.03 to reach the horizontal arm at 0.
    const double x = std::atan2(100.0, 173.0) * 180.0 / 3.141592653589793;
    EXPECT_NEAR(arcs[0].start, -x, 1e-9);
    EXPECT_NEAR(arcs[0].sweep, x, 1e-9);
    const double r = std::hypot(140.0, 20.0);
    // The label is 140 right of and 20 above the meeting point, so r = 141.42. Truncation goes
    // towards zero: 10 - 141.42 = -131.42 becomes -131, where rounding down would give -132.
    EXPECT_EQ(arcs[0].rect.x, std::trunc(10 - r));
    EXPECT_EQ(arcs[0].rect.y, std::trunc(100 - r));
    EXPECT_EQ(arcs[0].pen->GetDashStyle(), g::DashStyle::Dash);
    // The X at the intersection: two lines of half-size 2w (w = 1 at spacing 1).
    const std::vector<g::DrawCall> lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_GE(lines.size(), 4u);
    // Entries 0 and 1 are the two measured lines, so the X begins at entry 2. Its first stroke
    // runs from 2 before (10,100) to 2 past it on both axes.
    EXPECT_EQ(lines[2].points.front(), (g::PointF{8, 98}));
    EXPECT_EQ(lines[2].points.back(), (g::PointF{12, 102}));

    auto reflex = RestingTool<CAnnotationCobbangle>(EndPlates({150, 120}));
    g::RecordingCanvas other;
    reflex->Draw(image, other);
    const std::vector<g::DrawCall> longArc = other.CallsOf(g::CallKind::DrawArc);
    ASSERT_EQ(longArc.size(), 1u);
    EXPECT_NEAR(longArc[0].sweep, 360.0 - x, 1e-9);
}

TEST(AnnotationCobbAngle, XmlWithOtherThanFivePointsIsRefused)
{
    for (std::size_t n : {0u, 4u, 6u}) {
        // Identical points are enough here, because the refusal has to come from the count alone.
        std::vector<POINT> points(n, POINT{3, 4});
        CAnnotationCobbangle cobb;
        EXPECT_EQ(cobb.FromXML(ParseXml(FigureXml("TA_ANNO_COBBANGLE", points))), 0) << n;
    }
}

TEST(AnnotationCobbAngle, ParallelLinesMakeNoAngleAndGetNoMarkOrArc)
{
    // In the second case the lines run in opposite directions, which would make 180 degrees
    // between their direction vectors, yet the reading must still be 0.0.
    const std::vector<std::vector<POINT>> cases = {
        {{0, 0}, {100, 0}, {0, 50}, {100, 50}, {50, 20}},   // parallel
        {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {50, 70}},   // parallel, drawn the other way round
        {{0, 0}, {0, 0}, {10, 10}, {10, 10}, {5, 5}},       // both lines of length 0
        {{10, 10}, {90, 10}, {20, 10}, {80, 10}, {10, 10}}, // one line on the other, label on it
    };
    FakeImage image;
    for (const std::vector<POINT>& points : cases) {
        auto cobb = RestingTool<CAnnotationCobbangle>(points);
        g::RecordingCanvas canvas;
        cobb->Draw(image, canvas);
        ASSERT_FALSE(canvas.Texts().empty());
        // The third point differs in every case, so printing it tells which one failed.
        EXPECT_EQ(canvas.Texts().back(), "0.0\xC2\xB0") << points[2].x << "," << points[2].y;
        EXPECT_EQ(cobb->GetValue(image), 0.0);
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawArc).empty());
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 2u) << "the two lines and no X";
    }
}

// The x coordinates of each line differ by 4,000,000,000, more than a 32-bit int can hold, so the
// differences need a wider type. The slope is 1 in 4e9, or 2.5e-10 radians, which gives the angle
// of about 1.4e-8 degrees.
TEST(AnnotationCobbAngle, NearlyParallelLinesMeetingBeyondTheCoordinatesMakeTheirTinyAngle)
{
    // The lines meet near x = 8e18, far outside any pixel coordinate: the angle between them is about
    // 1.4e-8 degrees, whatever pixel the meeting point would have been pushed to.
    const std::vector<POINT> points = {
        {-2000000000, 0}, {2000000000, 0}, {-2000000000, 2000000000}, {2000000000, 1999999999}, {0, 1000000000}};
    FakeImage image;
    auto cobb = RestingTool<CAnnotationCobbangle>(points);
    EXPECT_NEAR(cobb->GetValue(image), 0.0, 1e-6);
    g::RecordingCanvas canvas;
    cobb->Draw(image, canvas);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawArc).empty());
    ASSERT_FALSE(canvas.Texts().empty());
    EXPECT_EQ(canvas.Texts().back(), "0.0\xC2\xB0");
}

TEST(AnnotationCobbAngle, FiveClicksCreateTwoLinesAndTheLabel)
{
    FakeImage image;
    CAnnotationCobbangle cobb;
    EXPECT_FALSE(cobb.OnLButtonDown(image, {10, 100}));
    cobb.OnMouseMove(image, {200, 90});
    EXPECT_EQ(cobb.GetPoints()[1], (POINT{200, 90}));
    EXPECT_FALSE(cobb.OnLButtonDown(image, {210, 100}));
    cobb.OnMouseMove(image, {50, 50});
    // Once the second click has closed the first line, a move adds no point. The next line begins
    // with the third click.
    EXPECT_EQ(cobb.GetPoints(), (std::vector<POINT>{{10, 100}, {210, 100}})) << "first line finished";
    EXPECT_FALSE(cobb.OnLButtonDown(image, {10, 100}));
    cobb.OnMouseMove(image, {180, 5});
    EXPECT_FALSE(cobb.OnLButtonDown(image, {183, 0}));
    // Four points complete both lines but not the figure, which stays in creation until the fifth
    // click places the label.
    EXPECT_EQ(cobb.GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_TRUE(cobb.OnLButtonDown(image, {150, 80}));
    EXPECT_EQ(cobb.GetPoints(), EndPlates({150, 80}));
    EXPECT_EQ(cobb.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_NEAR(cobb.GetValue(image), 30.03, 0.01);
}

TEST(AnnotationCobbAngle, FourPointsDrawLinesAndCrossButNoArcOrText)
{
    FakeImage image;
    // XML refuses a list of four points, but creation passes through this state between the fourth
    // and the fifth click, so drawing has to cope with it.
    auto cobb = RestingTool<CAnnotationCobbangle>({{10, 100}, {210, 100}, {10, 100}, {183, 0}});
    g::RecordingCanvas canvas;
    cobb->Draw(image, canvas);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawArc).empty());
    EXPECT_TRUE(canvas.Texts().empty());
    // Two measured lines plus the two strokes of the X, which needs no label.
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 4u);
}

TEST(AnnotationCobbAngle, HitsEitherLineAndEmptiesTheUpdateRegion)
{
    FakeImage image;
    auto cobb = RestingTool<CAnnotationCobbangle>(EndPlates({150, 80}));
    EXPECT_EQ(cobb->HitTest(image, {100, 103}), CAnnotationCobbangle::kHitLine);
    // At x = 100 the sloping line is at y = 48, so this point is about 7 pixels from it and 60
    // from the horizontal one.
    EXPECT_EQ(cobb->HitTest(image, {100, 40}), 0);
    // The region starts out non-empty, so its being empty afterwards is the work of
    // AddUpdateRegion, which changes the region passed in.
    g::Region region(g::RectF(0, 0, 100, 100));
    cobb->AddUpdateRegion(image, region);
    EXPECT_TRUE(region.IsEmpty());
}

} // namespace
