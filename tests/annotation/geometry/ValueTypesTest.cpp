// Vectors, matrices and angles.
#include "annotation/geometry/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using namespace mervok::tarn::annotation;

constexpr double kPi = 3.141592653589793;

// The quadrant count is the number of right angles already passed, so exactly 90 still counts 0
// while 90.5 counts 1. The deviation is taken from an axis: 90.5 - 90 = 0.5, 200 - 270 = -70 and
// 350 - 360 = -10.
TEST(TAngle, WrappingQuadrantsAndDeviations)
{
    struct {
        double in, angle, quadrants, deviation;
    } table[] = {
        {450, 90, 0, 90}, {90.5, 90.5, 1, 0.5}, {-10, 350, 3, -10}, {200, 200, 2, -70}, {0, 0, 0, 0},
    };
    for (auto c : table) {
        const TAngle a(c.in);
        EXPECT_DOUBLE_EQ(a.GetAngle(), c.angle) << c.in;
        EXPECT_DOUBLE_EQ(a.GetQuadrantCount(), c.quadrants) << c.in;
        EXPECT_DOUBLE_EQ(a.GetDeviation(), c.deviation) << c.in;
    }
    // Image y grows downwards while angles turn counter-clockwise, so a vector pointing down the
    // screen gives 270 and one pointing up and right gives 45.
    EXPECT_DOUBLE_EQ(TAngle(CVector3{0, 1, 0}).GetAngle(), 270.0);
    EXPECT_DOUBLE_EQ(TAngle(CVector3{1, -1, 0}).GetAngle(), 45.0);
    // The vertical deviation is always measured from 90 here: 95 - 90 = 5 and 10 - 90 = -80.
    EXPECT_DOUBLE_EQ(TAngle(95.0).GetVerticalDeviation(), 5.0);
    EXPECT_DOUBLE_EQ(TAngle(10.0).GetVerticalDeviation(), -80.0);
    // Setting an angle again counts the quadrants afresh.
    TAngle again(300.0);
    again.SetAngle(10.0);
    EXPECT_DOUBLE_EQ(again.GetQuadrantCount(), 0.0);
    EXPECT_DOUBLE_EQ(WrapDegrees(-360.0), 0.0);
    EXPECT_DOUBLE_EQ(WrapDegrees(725.0), 365.0); // one step only
    EXPECT_DOUBLE_EQ(WrapDegrees(359.0), 359.0);
    DegreeValue v;
    EXPECT_DOUBLE_EQ(v.AssignDegrees(12.5).degrees, 12.5);
}

TEST(CVector3, NormalizeCrossAngleAndHelpers)
{
    CVector3 v{3, 4, 0};
    v.Normalize();
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    CVector3 zero;
    zero.Normalize();
    EXPECT_EQ(zero.x, 0.0);
    // A vector this short is returned unscaled, so callers cannot rely on a normalized vector
    // having length 1.
    EXPECT_EQ(CVector3(0.00005, 0, 0).Normalized().x, 0.00005);
    const CVector3 c = CVector3{1, 0, 0}.Cross({0, 1, 0});
    EXPECT_EQ(c.z, 1.0);
    EXPECT_DOUBLE_EQ(CVector3(1, 0, 0).AngleTo({0, 1, 0}), kPi / 2);
    EXPECT_DOUBLE_EQ(CVector3(1, 2, 3).AngleTo({1, 2, 3}), 0.0);
    const CVector3 r = CVector3{1, 2, 3}.Reversed();
    EXPECT_EQ(r.x, -1.0);
    // Reversing negates x and y but sets z to 0, while ScaleXY below keeps z.
    EXPECT_EQ(r.z, 0.0);
    EXPECT_EQ(CVector3(1, 2, 3).PerpendicularXY().x, -2.0);
    EXPECT_EQ(CVector3(1, 2, 3).ScaleXY(2).z, 3.0);
    EXPECT_EQ(CVector3(1, 2, 3).Add({1, 1, 1}).z, 4.0);
    EXPECT_EQ((CVector3(2, 4, 6) / 2).y, 2.0);
    // The translation stands in elements 12 to 14, so the point is treated as a row vector: 1 + 10
    // = 11 and 3 + 30 = 33.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    CVector3 p{1, 2, 3};
    p.Transform(m);
    EXPECT_EQ(p.x, 11.0);
    EXPECT_EQ(p.z, 33.0);
}

TEST(CMatrix3, ProductOrderInverseAndTransform)
{
    // Scale, then rotate a quarter turn, then move: (1, 0) -> (2, 0) -> (0, 2) -> (10, 12).
    const CMatrix3 m = CMatrix3::Scaling(2, 2) * CMatrix3::Rotation(kPi / 2) * CMatrix3::Translation({10, 10});
    const CVector3 p = m.TransformVector(1, 0, 1);
    EXPECT_NEAR(p.x, 10.0, 1e-12);
    EXPECT_NEAR(p.y, 12.0, 1e-12);
    // Inverse returns an optional, and value() throws if it is empty, so a wrongly refused matrix
    // fails the test here.
    const CMatrix3 id = m * m.Inverse().value();
    EXPECT_NEAR(id.m11, 1.0, 1e-12);
    EXPECT_NEAR(id.m12, 0.0, 1e-12);
    EXPECT_NEAR(id.m31, 0.0, 1e-12);
    EXPECT_NEAR(id.m33, 1.0, 1e-12);
    const CMatrix3 t = CMatrix3::Translation({3, 4}) * CMatrix3::Scaling(2, 2);
    const CMatrix3 back = t * t.Inverse().value();
    EXPECT_NEAR(back.m32, 0.0, 1e-12);
    EXPECT_NEAR(back.m22, 1.0, 1e-12);
    EXPECT_EQ(CMatrix3::Scaling(2, 3).Scale(2).m22, 6.0);
    // The graphics matrix maps points the same way.
    const auto g = m.GetGraphicsMatrix();
    const auto q = g.TransformPoint({1, 0});
    EXPECT_NEAR(q.x, 10.0, 1e-12);
    EXPECT_NEAR(q.y, 12.0, 1e-12);
    // A singular matrix has no inverse and says so, rather than giving the identity or infinities.
    EXPECT_FALSE(CMatrix3::Scaling(0, 0).Inverse().has_value());
    EXPECT_FALSE(CMatrix3::Scaling(2, 0).Inverse().has_value());
    // The determinant is 100 * 1e-14 = 1e-12, the same as for the next matrix, 1e-6 * 1e-6, which
    // must be invertible. A fixed limit on the determinant cannot tell them apart; flatness has to
    // be judged against the size of the elements.
    EXPECT_FALSE(CMatrix3::Scaling(100, 1e-14).Inverse().has_value()) << "flat to within rounding";
    EXPECT_TRUE(CMatrix3::Scaling(1e-6, 1e-6).Inverse().has_value()) << "small but not flat";
    // The product overflows to infinity, which must count as having no inverse.
    EXPECT_FALSE((CMatrix3::Scaling(1e300, 1e300) * CMatrix3::Scaling(1e300, 1e300)).Inverse().has_value());
}

} // namespace

namespace {

using namespace mervok::tarn::annotation;

// A label prints the angle with "%.2f": an exactly horizontal direction must not read "-0.00".
TEST(TAngle, ExactlyHorizontalIsPositiveZero)
{
    for (const TAngle& a : {TAngle(CVector3{1, 0, 0}), TAngle(CVector3{7, -0.0, 0}), TAngle(-0.0), TAngle(0.0)}) {
        EXPECT_EQ(a.GetAngle(), 0.0);
        // -0.0 compares equal to 0.0, so the check above would let it pass; only the sign bit and
        // the printed text show the difference.
        EXPECT_FALSE(std::signbit(a.GetAngle()));
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", a.GetDeviation());
        EXPECT_STREQ(text, "0.00");
    }
    EXPECT_EQ(TAngle(CVector3{-3, 0, 0}).GetAngle(), 180.0);
}

} // namespace
