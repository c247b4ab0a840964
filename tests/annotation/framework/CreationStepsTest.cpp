// The creation steps several tools share: the chained clicks with and without giving up, and the
// two-point tools' pointer step beside them (a file that sees both headers calls the one pointer-following
// step with three arguments).
#include "annotation/framework/CreationSteps.h"
#include "annotation/general/shapes/SegmentBodies.h"

#include "annotation/support/FakeImage.h"
#include "annotation/support/TestAnnotations.h"
#include "common/TarnException.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <vector>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

// Fails at the moment a click tries to place a point. SetPoints is left as it is, so a test can
// still prepare a figure that is partly created.
class ThrowingOnSetAnnotation : public TestAnnotation {
public:
    void SetScreenPoint(CTarnImage&, std::size_t, POINT) override { throw Exception("no such point"); }
};

// The zoom of 2 halves screen positions, so the click (20,20) is stored as (10,10). Each click but
// the last fixes one point and leaves another to follow the pointer, and returns false. The last
// click adds no moving point, sets the figure idle and returns true.
TEST(ChainedClick, FiveClicksPlaceTheFigureAndAFurtherClickGivesItUpOrIsIgnored)
{
    FakeImage image;
    image.SetZoom(2.0, 2.0);
    // Both modes must agree as long as the clicks fit the figure; they part only when there are
    // already too many points.
    for (const ExtraClick extra : {ExtraClick::GivesUp, ExtraClick::Ignored}) {
        TestAnnotation figure;
        const std::vector<POINT> clicks{{20, 20}, {40, 20}, {60, 40}, {80, 40}, {100, 60}};
        for (std::size_t k = 0; k + 1 < clicks.size(); ++k) {
            EXPECT_FALSE(PlaceChainedClick(figure, image, clicks[k], 5, extra)) << k;
            EXPECT_EQ(figure.GetPoints().size(), k + 2) << "the fixed points and the moving one";
        }
        EXPECT_TRUE(PlaceChainedClick(figure, image, clicks[4], 5, extra));
        EXPECT_EQ(figure.GetState(), CTarnAnnotation::kStateIdle);
        EXPECT_EQ(figure.GetPoints(), (std::vector<POINT>{{10, 10}, {20, 10}, {30, 20}, {40, 20}, {50, 30}}));

        // A figure read with more points than it takes, still being created.
        TestAnnotation over;
        over.SetPoints({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
        // The surplus click returns true in either mode and adds no point. Only the state differs:
        // giving up makes the figure passive, ignoring leaves it in creation.
        EXPECT_TRUE(PlaceChainedClick(over, image, {200, 200}, 5, extra));
        EXPECT_EQ(over.GetPoints().size(), 6u);
        EXPECT_EQ(over.GetState(),
                  extra == ExtraClick::GivesUp ? CTarnAnnotation::kStatePassive : CTarnAnnotation::kStateCreating);
    }
}

// In the mode that gives up, the exception is caught and logged once, the figure becomes passive
// and the click still counts as handled. The capture is created before the click so that it sees
// the message.
TEST(ChainedClick, AFigureThatGivesUpAlsoGivesUpWhenTheClickThrows)
{
    FakeImage image;
    LogCapture log;
    ThrowingOnSetAnnotation figure;
    figure.SetPoints({{1, 1}, {2, 2}});
    EXPECT_TRUE(PlaceChainedClick(figure, image, {5, 5}, 5, ExtraClick::GivesUp));
    EXPECT_EQ(figure.GetState(), CTarnAnnotation::kStatePassive);
    EXPECT_EQ(log.Count("ERROR: Exception: [no such point]"), 1);

    // Leaving out the last argument selects the behaviour that lets the exception through, so a
    // caller relying on the default has to catch it.
    ThrowingOnSetAnnotation strict;
    strict.SetPoints({{1, 1}, {2, 2}});
    EXPECT_THROW(PlaceChainedClick(strict, image, {5, 5}, 5), Exception) << "the caller handles it";
}

// The point that moves is the last one, or the one at the limit if that comes earlier: with three
// points and limit 1, index 1 goes to (50,60) and (3,3) stays. A figure without points, or one not
// being created, is left alone and the call returns false.
TEST(CreationSteps, TheLastPointUpToTheLimitFollowsThePointerWhileCreating)
{
    struct Case {
        std::size_t points;
        std::size_t maxIndex;
        bool creating;
        bool handled;
        std::vector<POINT> after;
    };
    // Marks the cases without a limit. They are run through the call with three arguments, so the
    // default limit is tested as well.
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

// The segment starts with both ends at the same place, as after a first click, and only the second
// end follows the pointer. A true result does not prove that a point moved, since hovering is
// reported as handled too.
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
