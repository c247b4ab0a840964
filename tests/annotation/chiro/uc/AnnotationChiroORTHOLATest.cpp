// The ORTHO lateral atlas line: its offset and direction, and where its axis ends with and without a PL line.
#include "annotation/chiro/uc/AnnotationChiroORTHOLA.h"

#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/TestAnnotations.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// The first two points have their middle at (110, 100), and the third is (130, 50). The middle
// between those is (120, 75). The last two points are the pair, with its middle at (120, 300).
const std::vector<POINT> kFivePoints{{100, 100}, {120, 100}, {130, 50}, {100, 300}, {140, 300}};

// The end of the axis drawn from the pair's midpoint (120, 300).
std::optional<g::PointF> AxisEnd(const g::RecordingCanvas& canvas)
{
    // The axis is recognised by its start alone, so this depends on it being drawn from the pair
    // outwards. The points are whole numbers, which makes the exact comparison work.
    for (const g::DrawCall& call : canvas.CallsOf(g::CallKind::DrawLine)) {
        if (call.points.size() == 2 && call.points[0].x == 120.0 && call.points[0].y == 300.0) {
            return call.points[1];
        }
    }
    return std::nullopt;
}

TEST(OrthoLaLine, OffsetAndDirectionOfTheFivePoints)
{
    FakeImage image;
    image.SetSquareSpacing(0.5);
    const auto la = FigureFromXml(CAnnotationChiroORTHOLA::kTypeName, kFivePoints);
    ASSERT_NE(std::dynamic_pointer_cast<CAnnotationChiroORTHOLA>(la), nullptr);
    // (110 - 130) x 0.5.
    EXPECT_DOUBLE_EQ(la->GetValue(image), -10.0);
    // From (120, 300) to (120, 75) the way is straight up, which is -1 in y after scaling to unit
    // length.
    const CVector3 d = la->GetDirection();
    EXPECT_DOUBLE_EQ(d.x, 0.0);
    EXPECT_DOUBLE_EQ(d.y, -1.0);

    // Four points leave the pair incomplete, so the direction is the zero vector.
    const auto four = FigureFromXml(CAnnotationChiroORTHOLA::kTypeName,
                                    std::vector<POINT>(kFivePoints.begin(), kFivePoints.begin() + 4));
    EXPECT_DOUBLE_EQ(four->GetDirection().y, 0.0) << "no direction without the fifth point";
}

TEST(OrthoLaLine, AxisEndsOnThePlLineOrAQuarterBeyondTheGroup)
{
    struct Case {
        const char* what;
        std::vector<POINT> plPoints; // empty: no PL line
        double endY;
    };
    const Case cases[] = {
        // m34 + 1.25 (m012 - m34) = 300 - 1.25 x 225.
        {"no PL line", {}, 18.75},
        {"a PL line through y = 50", {{0, 50}, {300, 50}}, 50.0},
        // A PL line read without its second point has nothing to meet: the axis keeps its length.
        {"a PL line with one point", {{0, 50}}, 18.75},
    };
    for (const Case& c : cases) {
        FakeImage image;
        if (!c.plPoints.empty()) {
            // A figure of this type serves as the PL line. The level line at y = 50 crosses the
            // axis at (120, 50), short of the 18.75 it would otherwise reach.
            image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_AO_AFP", c.plPoints));
        }
        const auto la = FigureFromXml(CAnnotationChiroORTHOLA::kTypeName, kFivePoints);
        g::RecordingCanvas canvas;
        la->Draw(image, canvas);
        const std::optional<g::PointF> end = AxisEnd(canvas);
        // Must stop the test here, as the optional is dereferenced next.
        ASSERT_TRUE(end.has_value()) << c.what;
        EXPECT_DOUBLE_EQ(end->x, 120.0) << c.what;
        EXPECT_DOUBLE_EQ(end->y, c.endY) << c.what;
        // The vertical guide through the pair's midpoint is always drawn.
        bool guide = false;
        // The guide shares x = 120 with the axis, so it is told apart by its reach: one end lies
        // above y = -1000, while the axis ends at 18.75 or 50.
        for (const g::DrawCall& call : canvas.CallsOf(g::CallKind::DrawLine)) {
            guide = guide || (call.points[0].x == 120.0 && call.points[1].x == 120.0 &&
                              std::min(call.points[0].y, call.points[1].y) < -1000.0);
        }
        EXPECT_TRUE(guide) << c.what;
    }
}

TEST(OrthoLaLine, FourPointsDrawHandlesAndTheFirstTwoCrossesOnly)
{
    FakeImage image;
    const auto la = FigureFromXml(CAnnotationChiroORTHOLA::kTypeName,
                                  std::vector<POINT>(kFivePoints.begin(), kFivePoints.begin() + 4));
    g::RecordingCanvas canvas;
    la->Draw(image, canvas);
    // One handle for each point read.
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 4u);
    const std::vector<g::PointF> crosses = CrossCentres(canvas);
    // The crosses are the middle of the first two points and the middle between that and the
    // third, (110 + 130) / 2 = 120 and (100 + 50) / 2 = 75. The pair gets no cross until its
    // second point exists.
    ASSERT_EQ(crosses.size(), 2u);
    EXPECT_DOUBLE_EQ(crosses[0].x, 110.0);
    EXPECT_DOUBLE_EQ(crosses[1].x, 120.0);
    EXPECT_DOUBLE_EQ(crosses[1].y, 75.0);
}

} // namespace
