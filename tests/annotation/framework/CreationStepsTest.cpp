// The shared creation steps, with the two-point tools' pointer step beside them: a file that sees both
// headers calls the one pointer-following step with three arguments.
#include "annotation/framework/CreationSteps.h"
#include "annotation/general/shapes/SegmentBodies.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/TestAnnotations.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <vector>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

TEST(CreationSteps, TheLastPointUpToTheLimitFollowsThePointerWhileCreating)
{
    struct Case {
        std::size_t points;
        std::size_t maxIndex;
        bool creating;
        bool handled;
        std::vector<POINT> after;
    };
    const std::size_t any = std::numeric_limits<std::size_t>::max();
    const Case cases[] = {
        {2, any, true, true, {{1, 1}, {50, 60}}},       {3, any, true, true, {{1, 1}, {2, 2}, {50, 60}}},
        {3, 1, true, true, {{1, 1}, {50, 60}, {3, 3}}}, {0, any, true, false, {}},
        {2, any, false, false, {{1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        FakeImage image;
        TestAnnotation annotation;
        std::vector<POINT> points;
        for (std::size_t i = 0; i < c.points; ++i) {
            points.push_back({int(i) + 1, int(i) + 1});
        }
        annotation.SetPoints(points);
        annotation.SetState(c.creating ? CTarnAnnotation::kStateCreating : CTarnAnnotation::kStateIdle);
        const bool handled = c.maxIndex == any ? FollowPointerWhileCreating(annotation, image, {50, 60})
                                               : FollowPointerWhileCreating(annotation, image, {50, 60}, c.maxIndex);
        EXPECT_EQ(handled, c.handled) << c.points << " points, limit " << c.maxIndex;
        EXPECT_EQ(annotation.GetPoints(), c.after) << c.points << " points, limit " << c.maxIndex;
    }
}

TEST(CreationSteps, ASegmentFollowsWithItsEndWhileCreatedAndHoversOtherwise)
{
    FakeImage image;
    TestAnnotation segment;
    segment.SetPoints({{10, 10}, {10, 10}});
    segment.SetState(CTarnAnnotation::kStateCreating);
    EXPECT_TRUE(SegmentMouseMove(segment, image, {40, 30}));
    EXPECT_EQ(segment.GetPoints(), (std::vector<POINT>{{10, 10}, {40, 30}}));

    segment.SetState(CTarnAnnotation::kStateIdle);
    // Resting, the pointer over an end makes it hover (the base handler); the points stay.
    EXPECT_TRUE(SegmentMouseMove(segment, image, {40, 30}));
    EXPECT_EQ(segment.GetState(), CTarnAnnotation::kStateHover);
    EXPECT_EQ(segment.GetPoints(), (std::vector<POINT>{{10, 10}, {40, 30}}));
}

} // namespace
