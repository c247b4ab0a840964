/*
 * Pins down how clicked lines, raw vectors and source annotations become unit directions in the
 * image plane. The line functions subtract the second point from the first and turn the result
 * round if it points the wrong way, so click order stops mattering. Raw vectors are scaled to
 * length one, and a missing result is an empty optional rather than a zero vector. The last tests
 * carry the same rule over to sources, where a line without a direction must not overwrite one
 * already taken.
 */
#include "annotation/chiro/common/ChiroLineDirections.h"

#include "annotation/support/TestAnnotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

// The assertion guards the dereferences below it: on an empty optional it returns from this
// helper, though the calling test runs on.
void ExpectVector(const std::optional<CVector3>& v, double x, double y, const char* what)
{
    ASSERT_TRUE(v.has_value()) << what;
    EXPECT_NEAR(v->x, x, 1e-12) << what;
    EXPECT_NEAR(v->y, y, 1e-12) << what;
    EXPECT_EQ(v->z, 0.0) << what;
}

TEST(ChiroLineDirections, LinesReadTheSameWhicheverEndWasClickedFirst)
{
    // The ends differ by 10 on both axes, so each component is 10 / sqrt(200), about 0.707. Image
    // y grows downwards, which makes the rising line's y negative.
    const double h = std::sqrt(0.5);
    ExpectVector(RightwardLineDirection({{0, 10}, {10, 0}}), h, -h, "right, clicked right to left");
    ExpectVector(RightwardLineDirection({{10, 0}, {0, 10}}), h, -h, "right, clicked left to right");
    ExpectVector(RightwardLineDirection({{5, 0}, {5, 20}}), 0.0, -1.0, "a vertical line is not turned");
    // The difference (30, 40) has length 50, giving (0.6, 0.8); reading the third point would
    // change this.
    ExpectVector(RightwardLineDirection({{0, 0}, {30, 40}, {999, 0}}), 0.6, 0.8, "points past the second are not read");
    ExpectVector(UpwardLineDirection({{0, 0}, {10, 10}}), -h, -h, "up, clicked top first");
    ExpectVector(UpwardLineDirection({{10, 10}, {0, 0}}), -h, -h, "up, clicked bottom first");
    ExpectVector(UpwardLineDirection({{0, 5}, {20, 5}}), -1.0, 0.0, "a level line is not turned");
}

TEST(ChiroLineDirections, ALineWithoutADirectionGivesNone)
{
    // Covers no points, one point and two coincident points; in the last case the distinct third
    // point must not rescue the line.
    for (const std::vector<POINT>& points :
         {std::vector<POINT>{}, std::vector<POINT>{{3, 4}}, std::vector<POINT>{{3, 4}, {3, 4}},
          std::vector<POINT>{{-7, 0}, {-7, 0}, {9, 9}}}) {
        EXPECT_EQ(RightwardLineDirection(points), std::nullopt) << points.size() << " points";
        EXPECT_EQ(UpwardLineDirection(points), std::nullopt) << points.size() << " points";
    }
}

TEST(ChiroLineDirections, AVectorIsADirectionOnlyWithAFiniteLength)
{
    ExpectVector(DirectionOf({-3.0, 4.0, 0.0}), -0.6, 0.8, "normalised");
    ExpectVector(DirectionOf({1e-5, 0.0, 0.0}), 1.0, 0.0, "however short: no tolerance takes it for zero");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const CVector3& v :
         {CVector3{0.0, 0.0, 0.0}, CVector3{-0.0, 0.0, 0.0}, CVector3{inf, 0.0, 0.0}, CVector3{nan, 1.0, 0.0}}) {
        EXPECT_EQ(DirectionOf(v), std::nullopt) << v.x << "," << v.y;
    }
}

TEST(ChiroLineDirections, ASourceGivingTheZeroVectorHasNoDirection)
{
    // Nothing has set this source's direction yet, so it answers with zeros.
    AnsweringTestAnnotation source("TA_ANNO_CHIRO_AO_VAL");
    EXPECT_EQ(SourceDirection(source), std::nullopt) << "the zero vector stands for no direction";
    source.direction = {0.0, -2.0, 0.0};
    ExpectVector(SourceDirection(source), 0.0, -1.0, "a given direction, as a unit vector");
}

TEST(ChiroLineDirections, ASourceWithoutADirectionLeavesWhatWasTaken)
{
    AnsweringTestAnnotation first("TA_ANNO_CHIRO_AO_FCL"), none("TA_ANNO_CHIRO_AO_FCL");
    first.direction = {3.0, 0.0, 0.0};
    std::optional<CVector3> taken;
    EXPECT_FALSE(TakeSourceDirection(taken, none));
    EXPECT_EQ(taken, std::nullopt) << "nothing taken from a line without a direction";
    EXPECT_TRUE(TakeSourceDirection(taken, first));
    EXPECT_FALSE(TakeSourceDirection(taken, none));
    ExpectVector(taken, 1.0, 0.0, "a later line without a direction does not replace an earlier one");
}

} // namespace
