// The geometry helpers: the documented values, the degenerate inputs and the angles near 0 and 180 degrees.
#include "annotation/geometry/Geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

using namespace mervok::tarn::annotation;

TEST(ClampedInverseTrigonometry, ValuesJustBeyondOneGiveTheEndsInsteadOfNaN)
{
    const double pi = std::acos(-1.0);
    const double beyond = std::nextafter(1.0, 2.0);
    EXPECT_EQ(ClampedAcos(beyond), 0.0);
    EXPECT_EQ(ClampedAcos(-beyond), pi);
    EXPECT_EQ(ClampedAsin(beyond), pi / 2);
    EXPECT_EQ(ClampedAsin(-6.0), -pi / 2);
    EXPECT_DOUBLE_EQ(ClampedAcos(0.5), pi / 3);
    EXPECT_DOUBLE_EQ(ClampedAsin(0.5), pi / 6);
    EXPECT_TRUE(std::isnan(ClampedAcos(std::nan("")))) << "no value stays no value";

    // A unit vector's dot product with itself can round past 1.
    for (int i = 0; i < 1000; ++i) {
        CVector3 v{std::cos(i * 0.0123) * (1 + i), std::sin(i * 0.0123) * (1 + i), 0.0};
        v.Normalize();
        EXPECT_FALSE(std::isnan(AngleBetweenVectors(v, v))) << i;
    }
}

TEST(Distance, EuclideanAndScaled)
{
    EXPECT_DOUBLE_EQ(Distance({0, 0}, {3, 4}), 5.0);
    EXPECT_DOUBLE_EQ(DistanceScaled({0, 0}, {3, 4}, 0.5, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(DistanceScaled({0, 0}, {3, 4}, 1.0, 0.25), std::sqrt(9.0 + 1.0));
}

TEST(Rounding, HalfAwayFromZeroAndPointRoundingTowardZero)
{
    struct {
        double in;
        int out;
    } table[] = {{2.5, 3}, {-2.5, -3}, {0.0, 0}, {2.49, 2}, {-2.49, -2}, {1e300, 2147483647}, {-1e300, INT_MIN}};
    for (auto c : table)
        EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
    EXPECT_EQ(RoundPoint({-2.5, 2.5}), (POINT{-2, 3}));
}

TEST(Rounding, NotANumberAndInfinitiesGiveNoPixel)
{
    // Such a value names no pixel: 0 (the image's origin) or an end of the int range would be drawn as if
    // it were a measured place.
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        EXPECT_EQ(TruncToInt(bad), std::nullopt) << bad;
        EXPECT_EQ(RoundToInt(bad), std::nullopt) << bad;
        EXPECT_EQ(RoundPoint({bad, 1.0}), std::nullopt) << bad;
        EXPECT_EQ(RoundPoint({1.0, bad}), std::nullopt) << bad;
        EXPECT_EQ(RoundPointHalfUp({bad, 1.0}), std::nullopt) << bad;
        EXPECT_EQ(RoundPointHalfUp({1.0, bad}), std::nullopt) << bad;
        EXPECT_EQ(RotatePoint({10, 0}, bad, {0, 0}), std::nullopt) << bad;
    }
    EXPECT_EQ(TruncToInt(-2.7), -2);
    EXPECT_EQ(TruncToInt(3e9), INT_MAX);
    EXPECT_EQ(TruncToInt(-3e9), INT_MIN);
    EXPECT_EQ(ClampToInt(std::int64_t(INT_MAX) + 5), INT_MAX);
    EXPECT_EQ(ClampToInt(std::int64_t(INT_MIN) - 5), INT_MIN);
}

TEST(Rounding, PointRoundingHalfUpKeepsWholePixelsOfEverySign)
{
    struct {
        Point2D in;
        POINT out;
    } table[] = {
        {{-100.0, 100.0}, {-100, 100}},
        {{-2.5, 2.5}, {-2, 3}},
        {{-2.6, 2.6}, {-3, 3}},
        {{-0.4, 0.4}, {0, 0}},
        {{-1e300, 1e300}, {-2147483647 - 1, 2147483647}},
    };
    for (auto c : table)
        EXPECT_EQ(RoundPointHalfUp(c.in), c.out) << c.in.x << ", " << c.in.y;
}

TEST(DistanceToSegment, FootInsideOutsideAndZeroLength)
{
    EXPECT_DOUBLE_EQ(DistanceToSegment({5, 3}, {0, 0}, {10, 0}), 3.0);
    EXPECT_DOUBLE_EQ(DistanceToSegment({-1, 3}, {0, 0}, {10, 0}), 2147483647.0);
    EXPECT_DOUBLE_EQ(DistanceToSegment({11, 0}, {0, 0}, {10, 0}), 2147483647.0);
    // A segment that collapsed to a point measures to that point instead of dividing by zero.
    EXPECT_DOUBLE_EQ(DistanceToSegment({3, 4}, {0, 0}, {0, 0}), 5.0);
    // Coordinates far apart do not overflow the dot product.
    EXPECT_DOUBLE_EQ(DistanceToSegment({50000, 7}, {0, 0}, {100000, 0}), 7.0);
}

TEST(SignedDistance, SignFollowsTheFootsSideInX)
{
    // Vertical line x = 10: points left of it are negative (their foot lies to their right).
    EXPECT_DOUBLE_EQ(SignedDistanceToLine({4, 5}, {10, 0}, {10, 20}), -6.0);
    EXPECT_DOUBLE_EQ(SignedDistanceToLine({13, 5}, {10, 0}, {10, 20}), 3.0);
    EXPECT_DOUBLE_EQ(SignedDistanceToDirectedLine({4, 5}, {10, 0}, {0, 1, 0}), -6.0);
    EXPECT_DOUBLE_EQ(SignedDistanceToDirectedLine({13, 5}, {10, 0}, {0, 2, 0}), 3.0);
    // A zero direction measures to the origin point.
    EXPECT_DOUBLE_EQ(SignedDistanceToDirectedLine({13, 4}, {10, 0}, {0, 0, 0}), 5.0);
    EXPECT_TRUE(std::isfinite(SignedDistanceToLine({1, 1}, {2, 2}, {2, 2})));
}

TEST(Intersections, RaysLinesParallelAndCoincident)
{
    const CVector3 r = IntersectRays({0, 0}, {1, 1, 0}, {10, 0}, {-1, 1, 0});
    EXPECT_DOUBLE_EQ(r.x, 5.0);
    EXPECT_DOUBLE_EQ(r.y, 5.0);
    // Parallel and coincident rays give the first point.
    const CVector3 parallel = IntersectRays({3, 4}, {1, 0, 0}, {0, 9}, {2, 0, 0});
    EXPECT_EQ(parallel.x, 3.0);
    EXPECT_EQ(parallel.y, 4.0);
    const CVector3 same = IntersectLines({1, 1}, {5, 5}, {2, 2}, {8, 8});
    EXPECT_EQ(same.x, 1.0);
    EXPECT_EQ(same.y, 1.0);
    const CVector3 cross = IntersectLines({0, 0}, {10, 0}, {4, -3}, {4, 3});
    EXPECT_DOUBLE_EQ(cross.x, 4.0);
    EXPECT_DOUBLE_EQ(cross.y, 0.0);
}

TEST(SegmentIntersection, CrossingDisjointAndCollinear)
{
    Point2D at;
    ASSERT_TRUE(SegmentIntersection({0, 0}, {10, 0}, {5, -5}, {5, 5}, &at));
    EXPECT_DOUBLE_EQ(at.x, 5.0);
    EXPECT_DOUBLE_EQ(at.y, 0.0);
    EXPECT_FALSE(SegmentIntersection({0, 0}, {10, 0}, {15, -5}, {15, 5}));
    EXPECT_FALSE(SegmentIntersection({0, 0}, {10, 0}, {0, 1}, {10, 1}));   // parallel, apart
    ASSERT_TRUE(SegmentIntersection({0, 0}, {1, 0}, {2, 0}, {3, 0}, &at)); // collinear counts as meeting
    EXPECT_DOUBLE_EQ(at.x, 1.5);
    EXPECT_DOUBLE_EQ(at.y, 0.0);
}

TEST(AngleBetweenVectors, RightAnglesReferenceAndNoNaNNearParallel)
{
    EXPECT_DOUBLE_EQ(AngleBetweenVectors({1, 0, 0}, {0, 1, 0}), 90.0);
    EXPECT_DOUBLE_EQ(AngleBetweenVectors({1, 0, 0}, {0, 1, 0}, {-1, -1, 0}), 270.0);
    EXPECT_NEAR(AngleBetweenVectors({1, 0, 0}, {0, 1, 0}, {1, 1, 0}), 90.0, 1e-9);
    // Nearly parallel and nearly opposite unit vectors whose dot product rounds past +-1.
    struct {
        CVector3 a, b;
        double expected;
    } table[] = {
        {{0.1, 0.7, 0.0}, {0.1, 0.7, 0.0}, 0.0},
        {{1, 1e-9, 0}, {1, 0, 0}, 0.0},
        {{0.3, 0.9, 0.0}, {-0.3, -0.9, 0.0}, 180.0},
        {{1, 2, 3}, {-1, -2, -3}, 180.0},
    };
    for (const auto& c : table) {
        const double v = AngleBetweenVectors(c.a, c.b);
        EXPECT_FALSE(std::isnan(v));
        EXPECT_NEAR(v, c.expected, 1e-4);
    }
    // A zero vector is used as it is: the dot product is 0, so 90 degrees.
    EXPECT_DOUBLE_EQ(AngleBetweenVectors({0, 0, 0}, {1, 0, 0}), 90.0);
}

TEST(FitCircle, ThreeOrMorePointsCollinearAndTooFew)
{
    const CVector3 unit = FitCircle({{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    EXPECT_NEAR(unit.x, 0.0, 1e-12);
    EXPECT_NEAR(unit.y, 0.0, 1e-12);
    EXPECT_NEAR(unit.z, 1.0, 1e-12);
    const CVector3 three = FitCircle({{110, 50}, {50, 110}, {-10, 50}}); // centre (50, 50), radius 60
    EXPECT_NEAR(three.x, 50.0, 1e-9);
    EXPECT_NEAR(three.y, 50.0, 1e-9);
    EXPECT_NEAR(three.z, 60.0, 1e-9);
    const CVector3 line = FitCircle({{0, 0}, {1, 1}, {2, 2}});
    EXPECT_EQ(line.x, 0.0);
    EXPECT_EQ(line.z, 0.0);
    EXPECT_EQ(FitCircle({{0, 0}, {5, 5}}).z, 0.0);
}

TEST(FitLine, PerfectLineCorrelationAndOrder)
{
    POINT p1, p2;
    const double r = FitLine({{0, 0}, {1, 2}, {2, 4}, {3, 6}}, p1, p2, false);
    EXPECT_NEAR(r, 1.0, 1e-12);
    EXPECT_LE(p1.y, p2.y);
    EXPECT_EQ(p1, (POINT{2, 4})); // at the centroid's x (1.5 + 0.5 truncated = 2)
    EXPECT_EQ(p2, (POINT{1002, 2004}));
    // Falling data: the points are exchanged so that p1 is the upper one.
    FitLine({{0, 6}, {1, 4}, {2, 2}, {3, 0}}, p1, p2, false);
    EXPECT_LT(p1.y, p2.y);
    // x on y for a vertical spine-like line.
    const double rv = FitLine({{10, 0}, {10, 10}, {11, 20}, {11, 30}}, p1, p2, true);
    EXPECT_GT(rv, 0.8);
    EXPECT_EQ(p1.y, 15);
    EXPECT_EQ(p2.y, 1015);
    // All x equal with y on x: a vertical line, no division by zero.
    EXPECT_EQ(FitLine({{5, 0}, {5, 10}}, p1, p2, false), 0.0);
    EXPECT_EQ(p1.x, 5);
    EXPECT_EQ(p2.x, 5);
}

TEST(FitLine, IncrementalAndOrthogonal)
{
    POINT p1, p2;
    EXPECT_NEAR(FitLineIncremental({{0, 1}, {1, 3}, {2, 5}}, p1, p2, false), 0.0, 1e-12);
    EXPECT_EQ(p1, (POINT{1, 3}));
    EXPECT_EQ(p2, (POINT{21, 43}));
    double intercept, slope;
    // Points on a line give that line exactly, whatever the weighting of the two directions.
    FitLineOrthogonal({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, intercept, slope);
    EXPECT_DOUBLE_EQ(slope, 1.0);
    EXPECT_DOUBLE_EQ(intercept, 0.0);
    FitLineOrthogonal({{0, 1}, {1, 3}, {2, 5}, {3, 7}}, intercept, slope);
    EXPECT_NEAR(slope, 2.0, 1e-12);
    EXPECT_NEAR(intercept, 1.0, 1e-12);
    FitLineOrthogonal({{0, 5}, {1, 5}, {2, 5}}, intercept, slope); // no covariance: guarded
    EXPECT_EQ(slope, 0.0);
    EXPECT_EQ(intercept, 5.0);
}

TEST(PolygonsAndEllipses, ContainmentTests)
{
    const std::vector<POINT> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(PointInPolygon({5, 5}, square));
    EXPECT_FALSE(PointInPolygon({15, 5}, square));
    EXPECT_FALSE(PointInPolygon({5, 5}, {}));
    EXPECT_TRUE(PointInTriangle({3, 3}, {0, 0}, {10, 0}, {0, 10}));
    EXPECT_TRUE(PointInTriangle({3, 3}, {0, 10}, {10, 0}, {0, 0})); // order of corners does not matter
    EXPECT_FALSE(PointInTriangle({8, 8}, {0, 0}, {10, 0}, {0, 10}));
    EXPECT_TRUE(IsInEllipse({10, 0}, {0, 0}, 10, 5));
    EXPECT_FALSE(IsInEllipse({11, 0}, {0, 0}, 10, 5));
    EXPECT_FALSE(IsInEllipse({0, 0}, {0, 0}, 0, 5));
    EXPECT_TRUE(IsOnEllipse({10, 0}, {0, 0}, 10, 5));
    EXPECT_TRUE(IsOnEllipse({14, 0}, {0, 0}, 10, 5)); // the band just outside: sum 1.96
    EXPECT_FALSE(IsOnEllipse({9, 0}, {0, 0}, 10, 5));
}

TEST(PointHelpers, CentroidBoundsCrossAndRotate)
{
    EXPECT_EQ(Centroid({{0, 0}, {3, 3}}), (POINT{2, 2}));
    EXPECT_EQ(Centroid({}), (POINT{0, 0}));
    const auto empty = BoundingBox({});
    EXPECT_EQ(empty.first.x, 2147483647);
    EXPECT_EQ(empty.second.y, -2147483647 - 1);
    const auto box = BoundingBox({{3, -2}, {-1, 7}});
    EXPECT_EQ(box.first, (POINT{-1, -2}));
    EXPECT_EQ(box.second, (POINT{3, 7}));
    EXPECT_EQ(CrossProduct({0, 0}, {1, 0}, {0, 1}), 1);
    EXPECT_EQ(CrossProduct({0, 0}, {100000, 0}, {0, 100000}), 10000000000LL);
    EXPECT_DOUBLE_EQ(CrossProductD({0, 0}, {1, 0}, {0, 1}), 1.0);
    EXPECT_EQ(RotatePoint({10, 0}, 3.141592653589793 / 2, {0, 0}), (POINT{0, 10}));
}

TEST(Rect2D, ClosestEdgePointContainsNormalized)
{
    const Rect2D r{0, 0, 10, 20};
    EXPECT_EQ(r.ClosestEdgePoint({-5, 5}), (Point2D{0, 5}));
    EXPECT_EQ(r.ClosestEdgePoint({3, 30}), (Point2D{3, 20}));
    EXPECT_EQ(r.ClosestEdgePoint({5, 5}), (Point2D{0, 5})); // left and top edge tie: the left wins
    EXPECT_EQ(r.ClosestEdgePoint({6, 3}), (Point2D{6, 0})); // top edge nearest
    EXPECT_EQ(r.ClosestEdgePoint({2, 10}), (Point2D{0, 10}));
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_FALSE(r.Contains({10.01, 20}));
    const Rect2D n = Rect2D{10, 20, 0, 0}.Normalized();
    EXPECT_EQ(n.left, 0.0);
    EXPECT_EQ(n.bottom, 20.0);
    EXPECT_EQ(ClosestPointOnSegment({5, 5}, {1, 1}, {1, 1}), (Point2D{1, 1}));
}

} // namespace

namespace {

using namespace mervok::tarn::annotation;

constexpr std::int32_t kMax = 2147483647;
constexpr std::int32_t kMin = -2147483647 - 1;

// Coordinates near the ends of the 32-bit range: differences and products exceed 32 and 64 bits.
TEST(GeometryLimits, FarCoordinatesGiveTheAnswersOfSmallOnes)
{
    EXPECT_GT(CrossProduct({-2000000000, -2000000000}, {2000000000, -2000000000}, {-2000000000, 2000000000}), 0);
    EXPECT_LT(CrossProduct({-2000000000, -2000000000}, {-2000000000, 2000000000}, {2000000000, -2000000000}), 0);
    EXPECT_EQ(CrossProduct({kMin, kMin}, {kMax, kMax}, {kMin, kMin}), 0);

    EXPECT_DOUBLE_EQ(DistanceToSegment({0, 0}, {-2000000000, -2000000000}, {2000000000, 2000000000}), 0.0);
    EXPECT_DOUBLE_EQ(DistanceToSegment({10, -10}, {kMin, 0}, {kMax, 0}), 10.0);

    EXPECT_TRUE(PointInTriangle({1000, 0}, {0, -2000000000}, {0, 2000000000}, {2000000000, 0}));
    EXPECT_FALSE(PointInTriangle({-1000, 0}, {0, -2000000000}, {0, 2000000000}, {2000000000, 0}));
    EXPECT_TRUE(PointInTriangle({0, 0}, {kMin, kMin}, {kMax, kMin}, {0, kMax}));

    const std::vector<POINT> square{{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}};
    EXPECT_TRUE(PointInPolygon({0, 0}, square));
    EXPECT_TRUE(PointInPolygon({kMax - 1, kMax - 1}, square));
    const std::vector<POINT> wedge{{kMin, kMin}, {kMax, kMax}, {kMin, kMax}};
    EXPECT_TRUE(PointInPolygon({kMin + 10, kMax - 10}, wedge));
    EXPECT_FALSE(PointInPolygon({kMax - 10, kMin + 10}, wedge));

    // Sums of two far coordinates leave 32 bits; halves are truncated toward zero.
    EXPECT_EQ(Midpoint({kMax, kMin}, {kMax - 2, kMin + 2}), (POINT{kMax - 1, kMin + 1}));
    EXPECT_EQ(Midpoint({kMin, kMax}, {kMax, kMin}), (POINT{0, 0}));
    EXPECT_EQ(Midpoint({kMin, -3}, {kMin + 1, 0}), (POINT{kMin + 1, -1}));

    // x² + y² of the corner (kMin, kMin) is 2^63, beyond the 64-bit range.
    const CVector3 corner = FitCircle({{kMin, kMin}, {kMin + 200, kMin}, {kMin, kMin + 200}});
    EXPECT_NEAR(corner.x, kMin + 100.0, 1.0);
    EXPECT_NEAR(corner.y, kMin + 100.0, 1.0);
    EXPECT_NEAR(corner.z, 141.42, 1.0);
}

} // namespace
