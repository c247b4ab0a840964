/*
 * Checks the geometry of two measuring figures by giving them hand-computed points and reading
 * back lines, labels and handles from a recording canvas. The angle figure joins the midpoints of
 * point pairs into two axes and labels the angle between them, while its value comes from a
 * different, folded calculation. The heart score carries two measured lengths over to a reference
 * line as perpendiculars. Both are also built click by click, where intermediate presses return
 * false and the one that completes the figure returns true.
 */
#include "annotation/framework/PointConversions.h"
#include "annotation/general/imangle/AnnotationIMAngle.h"
#include "annotation/general/vetvhs/AnnotationVetVHS.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

const std::vector<POINT> kFoot{{0, 0}, {10, 0}, {0, 100}, {10, 100}, {50, 0}, {60, 0}, {70, 100}, {80, 100}};

TEST(IMAngle, LabelsTheUnfoldedAngleBetweenTheAxesHalfwayBetweenThem)
{
    struct Case {
        std::vector<POINT> points;
        std::string label;
    };
    // The second case swaps the last two pairs, which reverses the second axis and gives 180 -
    // 11.3 = 168.7: the label depends on direction and is not folded to an acute angle.
    const Case cases[] = {
        {kFoot, "11.3\xC2\xB0"},
        {{{0, 0}, {10, 0}, {0, 100}, {10, 100}, {70, 100}, {80, 100}, {50, 0}, {60, 0}}, "168.7\xC2\xB0"},
        // Pairs of coincident points give parallel axes: never "nan°".
        {{{0, 0}, {0, 0}, {1, 5}, {1, 5}, {10, 0}, {10, 0}, {11, 5}, {11, 5}}, "0.0\xC2\xB0"},
        // An axis of no length at all.
        {{{3, 3}, {3, 3}, {3, 3}, {3, 3}, {10, 0}, {10, 0}, {11, 5}, {11, 5}}, "0.0\xC2\xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeImage image;
        const AnnotationPtr angle = FigureFromXml("TA_ANNO_IMANGLE", c.points);
        ASSERT_NE(angle, nullptr);
        g::RecordingCanvas canvas;
        const auto labels = DrawnLabels(*angle, image, canvas);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.label);
    }
    FakeImage image;
    const AnnotationPtr angle = FigureFromXml("TA_ANNO_IMANGLE", kFoot);
    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(*angle, image, canvas);
    // The axes have their middles at (5, 50) and (65, 50); the label goes halfway between these,
    // at (35, 50).
    EXPECT_EQ(labels[0].rect.x, 35);
    EXPECT_EQ(labels[0].rect.y, 50);
    // Each axis runs ten of its lengths beyond its midpoints: (5, 0)-(5, 100) and (55, 0)-(75, 100).
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{5, -1000}, {5, 1100}}));
    // The second axis has the direction (20, 100). Ten times that before (55, 0) is (-145, -1000),
    // and ten times after (75, 100) is (275, 1100).
    EXPECT_EQ(lines[1].points, (std::vector<g::PointF>{{-145, -1000}, {275, 1100}}));
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 8u) << "handles on every point, also idle";
}

TEST(IMAngle, FewerPointsDrawTheFirstAxisOrHandlesOnly)
{
    struct Case {
        std::size_t count;
        std::size_t lines;
    };
    // An axis takes four points. With 7 the second one is still a point short and is left out,
    // together with the label; with 3 not even the first can be drawn.
    for (const Case& c : {Case{7, 1}, Case{4, 1}, Case{3, 0}}) {
        SCOPED_TRACE(c.count);
        FakeImage image;
        const AnnotationPtr angle =
            FigureFromXml("TA_ANNO_IMANGLE", std::vector<POINT>(kFoot.begin(), kFoot.begin() + c.count));
        g::RecordingCanvas canvas;
        angle->Draw(image, canvas);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), c.lines);
        EXPECT_TRUE(LabelCalls(canvas).empty());
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), c.count);
    }
}

TEST(IMAngle, EightClicksCreateIt)
{
    FakeImage image;
    CAnnotationIMAngle angle;
    // Stops before the last point, whose press is the one that must return true.
    for (std::size_t i = 0; i + 1 < kFoot.size(); ++i) {
        EXPECT_FALSE(angle.OnLButtonDown(image, kFoot[i])) << i;
    }
    EXPECT_TRUE(angle.OnLButtonDown(image, kFoot.back()));
    EXPECT_EQ(angle.GetPoints(), kFoot);
    EXPECT_EQ(angle.GetState(), CTarnAnnotation::kStateIdle);
}

// The value compares the line through points 0 and 1 with the line through points 2 and 3, not the
// two axes the label uses. Directions (10, 0) and (-10, 0) are 180 degrees apart and fold to 0;
// (10, 0) and (-10, -10) are 135 apart and fold to 45. With only three points the value is 0.
TEST(IMAngle, ValueIsTheFoldedAngleOfTheFirstTwoPairs)
{
    FakeImage image;
    struct Case {
        std::vector<POINT> points;
        double value;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {0, 5}, {-10, 5}}, 0.0},
        {{{0, 0}, {10, 0}, {0, 5}, {10, 15}}, 45.0},
        {{{0, 0}, {10, 0}, {0, 5}, {-10, -5}}, 45.0},
        {{{0, 0}, {10, 0}, {0, 5}}, 0.0},
    };
    for (const Case& c : cases) {
        const auto angle = RestingTool<CAnnotationIMAngle>(c.points);
        EXPECT_NEAR(angle->GetValue(image), c.value, 1e-9);
    }
}

TEST(HeartScore, LaysBothLengthsOffPerpendicularToTheReference)
{
    FakeImage image;
    const AnnotationPtr vhs =
        FigureFromXml("TA_ANNO_VETVHS", {{0, 0}, {90, 0}, {0, 10}, {60, 10}, {100, 200}, {240, 200}});
    ASSERT_NE(vhs, nullptr);
    g::RecordingCanvas canvas;
    vhs->Draw(image, canvas);
    std::vector<std::vector<g::PointF>> lines;
    for (const g::DrawCall& call : canvas.CallsOf(g::CallKind::DrawLine)) {
        lines.push_back(call.points);
    }
    // The reference runs from (100, 200) to (240, 200), with its middle at x = 170. The first
    // length, 90, rises from x = 160 to y = 200 - 90 = 110, and the second, 60, from x = 180 to y
    // = 140. The order of the calls is part of the check.
    EXPECT_EQ(lines, (std::vector<std::vector<g::PointF>>{{{0, 0}, {90, 0}},
                                                          {{0, 10}, {60, 10}},
                                                          {{100, 200}, {240, 200}},
                                                          {{160, 200}, {160, 110}},
                                                          {{180, 200}, {180, 140}}}));
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty()) << "no handles when idle";
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty());
}

TEST(HeartScore, AZeroLengthReferenceDrawsZeroLengthPerpendiculars)
{
    FakeImage image;
    const AnnotationPtr vhs =
        FigureFromXml("TA_ANNO_VETVHS", {{0, 0}, {90, 0}, {0, 10}, {60, 10}, {100, 200}, {100, 200}});
    g::RecordingCanvas canvas;
    vhs->Draw(image, canvas);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 5u);
    // A reference without length has no direction to be perpendicular to. The two lines are still
    // drawn, but both collapse onto its point instead of getting coordinates from a division by
    // zero.
    EXPECT_EQ(lines[3].points, (std::vector<g::PointF>{{100, 200}, {100, 200}}));
    EXPECT_EQ(lines[4].points, (std::vector<g::PointF>{{100, 200}, {100, 200}}));
}

TEST(HeartScore, SixClicksCreateItWithTheLastPointFollowingThePointer)
{
    FakeImage image;
    CAnnotationVetVHS vhs;
    EXPECT_FALSE(vhs.OnLButtonDown(image, {0, 0}));
    EXPECT_FALSE(vhs.OnLButtonDown(image, {90, 0}));
    // The move adds a provisional third point at the pointer. The next press, at (0, 10), replaces
    // it, which is why (5, 5) is missing from the final list.
    EXPECT_TRUE(vhs.OnMouseMove(image, {5, 5}));
    EXPECT_EQ(vhs.GetPoints(), (std::vector<POINT>{{0, 0}, {90, 0}, {5, 5}}));
    g::RecordingCanvas canvas;
    vhs.Draw(image, canvas);
    // Three points hold one complete pair, so the provisional point gets a handle but no line yet.
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 1u) << "the first segment as soon as it exists";
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 3u) << "handles while being created";
    for (POINT p : std::vector<POINT>{{0, 10}, {60, 10}, {100, 200}}) {
        EXPECT_FALSE(vhs.OnLButtonDown(image, p));
    }
    EXPECT_TRUE(vhs.OnLButtonDown(image, {240, 200}));
    EXPECT_EQ(vhs.GetPoints(), (std::vector<POINT>{{0, 0}, {90, 0}, {0, 10}, {60, 10}, {100, 200}, {240, 200}}));
    EXPECT_EQ(vhs.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_FALSE(vhs.OnMouseMove(image, {400, 400})) << "idle: the base hover, nothing hit";
}

TEST(HeartScore, OnlySinglePointsArePicked)
{
    FakeImage image;
    const auto vhs = RestingTool<CAnnotationVetVHS>({{0, 0}, {90, 0}, {0, 10}, {60, 10}, {100, 200}, {240, 200}});
    EXPECT_EQ(vhs->HitTest(image, {45, 0}), 0) << "a click on a segment between handles misses";
    // A hit on a point returns 100 plus its index: (91, 2) is close to point 1 at (90, 0), and
    // (238, 199) to point 5 at (240, 200).
    EXPECT_EQ(vhs->HitTest(image, {91, 2}), 101);
    EXPECT_EQ(vhs->HitTest(image, {238, 199}), 105);
}

} // namespace
