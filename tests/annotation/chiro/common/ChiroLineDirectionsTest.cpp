#include "annotation/chiro/common/ChiroLineDirections.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;

void ExpectVector(const CVector3& v, double x, double y, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-12) << what;
    EXPECT_NEAR(v.y, y, 1e-12) << what;
    EXPECT_EQ(v.z, 0.0) << what;
}

TEST(ChiroLineDirections, LinesReadTheSameWhicheverEndWasClickedFirst)
{
    const double h = std::sqrt(0.5);
    ExpectVector(RightwardLineDirection({{0, 10}, {10, 0}}), h, -h, "right, clicked right to left");
    ExpectVector(RightwardLineDirection({{10, 0}, {0, 10}}), h, -h, "right, clicked left to right");
    ExpectVector(RightwardLineDirection({{5, 0}, {5, 20}}), 0.0, -1.0, "a vertical line is not turned");
    ExpectVector(UpwardLineDirection({{0, 0}, {10, 10}}), -h, -h, "up, clicked top first");
    ExpectVector(UpwardLineDirection({{10, 10}, {0, 0}}), -h, -h, "up, clicked bottom first");
    ExpectVector(UpwardLineDirection({{0, 5}, {20, 5}}), -1.0, 0.0, "a level line is not turned");
}

TEST(ChiroLineDirections, TooFewPointsOrAZeroLengthGiveTheZeroVector)
{
    for (const std::vector<POINT>& points :
         {std::vector<POINT>{}, std::vector<POINT>{{3, 4}}, std::vector<POINT>{{3, 4}, {3, 4}}}) {
        ExpectVector(RightwardLineDirection(points), 0.0, 0.0, "rightward");
        ExpectVector(UpwardLineDirection(points), 0.0, 0.0, "upward");
    }
}

} // namespace
