/*
 * Checks the free functions that hit-test and drag rectangles and ellipses and that build freehand
 * outlines. They work on an annotation passed in, here a TestAnnotation, with FakeImage converting
 * the pointer position. Hit codes link the two halves: a code such as a hit test returns is handed
 * to BeginDrag, and it then decides which stored coordinates a drag changes.
 */
#include "annotation/general/shapes/ShapeBodies.h"

#include "annotation/support/FakeImage.h"
#include "annotation/support/TestAnnotations.h"

#include <gtest/gtest.h>

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

namespace {

struct HitCase {
    POINT pointer;
    int code;
};

// BeginDrag has to come before the drag functions, because they refuse a shape that is idle; it
// also fixes the grab point and the code they work from.
std::shared_ptr<TestAnnotation> DraggedShape(std::vector<POINT> points, POINT grab, int code, FakeImage& image)
{
    auto shape = IdleTestAnnotation(std::move(points));
    shape->BeginDrag(image, grab, code);
    return shape;
}

} // namespace

// Codes 100 and 101 are the stored corners; 102 to 107 are top middle, top right, right middle,
// bottom middle, bottom left and left middle. (60, 49) is on the bottom edge but too far from the
// handle at x = 50, so it is body, while (60, 30) shows that the interior does not count.
TEST(ShapeBodies, RectangleHitCodesAtViewScaleOne)
{
    FakeImage image;
    const auto box = IdleTestAnnotation({{0, 0}, {100, 50}});
    const HitCase cases[] = {
        {{3, 2}, 100},   {{98, 49}, 101}, {{50, 2}, 102}, {{100, 3}, 103}, {{100, 25}, 104},
        {{50, 48}, 105}, {{1, 50}, 106},  {{2, 25}, 107}, {{60, 49}, 1},   {{60, 30}, 0},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(RectangleHitTest(*box, image, c.pointer), c.code) << c.pointer.x << "," << c.pointer.y;
    }
}

TEST(ShapeBodies, RectangleToleranceShrinksWithZoomAndFailedConversionMisses)
{
    FakeImage image;
    image.SetZoom(2.0, 2.0);
    const auto box = IdleTestAnnotation({{0, 0}, {100, 50}});
    // Four screen pixels off the top edge are two image pixels at zoom 2: within 2.5 image pixels.
    EXPECT_EQ(RectangleHitTest(*box, image, {120, 4}), 1);
    // Twelve screen pixels are six image pixels, beyond the tolerance.
    EXPECT_EQ(RectangleHitTest(*box, image, {120, 12}), 0);
    image.fail.imageToScreen = true;
    EXPECT_EQ(RectangleHitTest(*box, image, {120, 0}), 0);
}

// A handle goes to the pointer itself, whatever the grab point was, and changes only its own
// coordinates: 103 sets the y of point 0 to 5 and the x of point 1 to 120. The points are not put
// back in order, so 106 leaves point 0 at x = 120, to the right of point 1.
TEST(ShapeBodies, RectangleDragMovesTheEdgesOfEachHandle)
{
    struct DragCase {
        int code;
        POINT p0;
        POINT p1;
    };
    const DragCase cases[] = {
        {100, {120, 5}, {100, 50}}, {101, {0, 0}, {120, 5}}, {102, {0, 5}, {100, 50}},  {103, {0, 5}, {120, 50}},
        {104, {0, 0}, {120, 50}},   {105, {0, 0}, {100, 5}}, {106, {120, 0}, {100, 5}}, {107, {120, 0}, {100, 50}},
    };
    for (const DragCase& c : cases) {
        FakeImage image;
        const auto box = DraggedShape({{0, 0}, {100, 50}}, {0, 0}, c.code, image);
        EXPECT_TRUE(RectangleDrag(*box, image, {120, 5})) << c.code;
        EXPECT_EQ(box->GetPoints(), (std::vector<POINT>{c.p0, c.p1})) << c.code;
    }
}

TEST(ShapeBodies, RectangleBodyDragMovesByThePointersMovementOnlyWhileDragged)
{
    FakeImage image;
    const auto box = DraggedShape({{0, 0}, {100, 50}}, {50, 0}, 1, image);
    EXPECT_TRUE(RectangleDrag(*box, image, {60, 3}));
    // Adds only the step since the last call: (10, 3) and then (1, 0) make (11, 3). Adding the
    // whole way from the grab point again would give (21, 6).
    EXPECT_TRUE(RectangleDrag(*box, image, {61, 3}));
    EXPECT_EQ(box->GetPoints(), (std::vector<POINT>{{11, 3}, {111, 53}}));
    // Code 108 lies past the last rectangle handle, so the drag is refused although the shape is
    // being dragged.
    const auto unknown = DraggedShape({{0, 0}, {100, 50}}, {0, 0}, 108, image);
    EXPECT_FALSE(RectangleDrag(*unknown, image, {5, 5}));
    const auto idle = IdleTestAnnotation({{0, 0}, {100, 50}});
    EXPECT_FALSE(RectangleDrag(*idle, image, {5, 5}));
    EXPECT_EQ(idle->GetPoints(), (std::vector<POINT>{{0, 0}, {100, 50}}));
}

// The centre is (50, 25) and the half axes are 50 and 25. (90, 40) lies exactly on the curve, as
// 0.64 + 0.36 = 1, and counts in both modes. (99, 45) is outside it: the outline band still takes
// it, the inside test does not. The box corners carry no handles, so (0, 0) misses.
TEST(ShapeBodies, EllipseHitCodesForTheOutlineBandAndTheInside)
{
    FakeImage image;
    const auto ellipse = IdleTestAnnotation({{0, 0}, {100, 50}});
    const HitCase outline[] = {{{100, 25}, 103}, {{50, 0}, 102}, {{50, 50}, 104}, {{0, 25}, 105},
                               {{90, 40}, 1},    {{99, 45}, 1},  {{50, 25}, 0},   {{0, 0}, 0}};
    for (const HitCase& c : outline) {
        EXPECT_EQ(EllipseHitTest(*ellipse, image, c.pointer, EllipseBody::OnOutline), c.code)
            << c.pointer.x << "," << c.pointer.y;
    }
    const HitCase inside[] = {{{50, 25}, 1}, {{90, 40}, 1}, {{99, 45}, 0}, {{3, 3}, 0}, {{0, 0}, 0}};
    for (const HitCase& c : inside) {
        EXPECT_EQ(EllipseHitTest(*ellipse, image, c.pointer, EllipseBody::Inside), c.code)
            << c.pointer.x << "," << c.pointer.y;
    }
}

// Zero height leaves no inside, so (30, 20) misses although it lies between the two points. With a
// single point not even the handles are found.
TEST(ShapeBodies, FlatEllipseHasNoBodyButKeepsItsEdgeHandles)
{
    FakeImage image;
    const auto flat = IdleTestAnnotation({{0, 20}, {100, 20}});
    EXPECT_EQ(EllipseHitTest(*flat, image, {30, 20}, EllipseBody::Inside), 0);
    EXPECT_EQ(EllipseHitTest(*flat, image, {100, 21}, EllipseBody::Inside), 103);
    const auto onePoint = IdleTestAnnotation({{0, 20}});
    EXPECT_EQ(EllipseHitTest(*onePoint, image, {0, 20}, EllipseBody::Inside), 0);
}

TEST(ShapeBodies, EllipseHandlesFollowTheStoredPointsNotTheNormalisedBox)
{
    FakeImage image;
    // Point 1 lies left of point 0: handle 103 sits on the left edge and moves it.
    const auto ellipse = DraggedShape({{100, 0}, {0, 50}}, {0, 25}, 103, image);
    EXPECT_EQ(EllipseHitTest(*ellipse, image, {0, 25}, EllipseBody::Inside), 103);
    EXPECT_TRUE(EllipseDrag(*ellipse, image, {20, 30}));
    // Handle 103 takes only the pointer's x; its y of 30 is ignored.
    EXPECT_EQ(ellipse->GetPoints(), (std::vector<POINT>{{100, 0}, {20, 50}}));
}

TEST(ShapeBodies, FreehandFilterMergesStraightRunsAndDropsTinySteps)
{
    struct FilterCase {
        std::vector<POINT> start;
        POINT added;
        std::vector<POINT> result;
    };
    // Merging replaces the last point: (20, 0) lies on the straight run from (10, 0) to (30, 0),
    // so (30, 0) takes its place. A repeat of the last point is dropped. The last row stores only
    // two points at the start, and there even an identical third point is kept.
    const FilterCase cases[] = {
        {{{0, 0}, {10, 0}, {20, 0}}, {30, 0}, {{0, 0}, {10, 0}, {30, 0}}},
        {{{0, 0}, {10, 10}, {20, 0}}, {20, 0}, {{0, 0}, {10, 10}, {20, 0}}},
        {{{0, 0}, {10, 10}, {20, 0}}, {40, 40}, {{0, 0}, {10, 10}, {20, 0}, {40, 40}}},
        // The last point's foot lies beyond the new segment: no merge, and the step is long enough.
        {{{0, 0}, {10, 10}, {20, 0}}, {15, 0}, {{0, 0}, {10, 10}, {20, 0}, {15, 0}}},
        {{{0, 0}, {0, 0}}, {0, 0}, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const FilterCase& c : cases) {
        TestAnnotation shape;
        shape.SetPoints(c.start);
        AddFreehandPoint(shape, c.added);
        EXPECT_EQ(shape.GetPoints(), c.result) << c.added.x << "," << c.added.y;
    }
}

// Unlike the line tool, the press stores its point once, and moves append instead of replacing. A
// release on the finished shape still returns true and leaves its points alone.
TEST(ShapeBodies, FreehandPressMoveAndReleaseMakeTheOutline)
{
    FakeImage image;
    TestAnnotation shape;
    EXPECT_FALSE(FreehandPress(shape, image, {5, 5}));
    EXPECT_TRUE(FreehandMove(shape, image, {9, 5}));
    EXPECT_EQ(shape.GetPoints(), (std::vector<POINT>{{5, 5}, {9, 5}}));
    EXPECT_TRUE(FreehandRelease(shape));
    EXPECT_EQ(shape.GetState(), CTarnAnnotation::kStateIdle);
    // Once made, a move is hover handling and adds nothing.
    FreehandMove(shape, image, {40, 40});
    EXPECT_EQ(shape.GetPoints().size(), 2u);
    EXPECT_TRUE(FreehandRelease(shape));
}
