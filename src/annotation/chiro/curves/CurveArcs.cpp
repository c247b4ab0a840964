#include "annotation/chiro/curves/CurveArcs.h"

#include "annotation/geometry/GeometryFunctions.h"
#include "annotation/geometry/Matrix3.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mervok::tarn::annotation {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// A chord spans 63 degrees of the circle whose radius is chord x sin(58.5) / sin(63), 58.5 = (180 - 63) / 2.
constexpr double kBaseAngleRadians = 1.0210176124166828; // 58.5 degrees
constexpr double kArcAngleRadians = 1.0995574287564276;  // 63 degrees

} // namespace

double StepIdealAngle(double degrees, double step)
{
    return step < 0.0 ? std::max(degrees + step, kSmallestIdealAngle) : std::min(degrees + step, kLargestIdealAngle);
}

double ArcEndAngle(const CVector3& unit)
{
    const double degrees = ClampedAcos(unit.x) * kDegreesPerRadian;
    return unit.y > 0.0 ? degrees : 360.0 - degrees;
}

ArcSpan ShorterArc(double a0, double a1)
{
    double sweep = std::fabs(a0 - a1);
    if (sweep > 180.0) {
        sweep -= 360.0;
    }
    return {std::min(a0, a1), sweep};
}

double RadiusFor63DegreeArc(double chordPixels, double sx)
{
    return chordPixels * std::sin(kBaseAngleRadians) / std::sin(kArcAngleRadians) * sx;
}

std::optional<POINT> ChordArcCentre(POINT p0, POINT p1, POINT p2, double q)
{
    const double dx = double(p0.x) - p1.x, dy = double(p0.y) - p1.y;
    const double d = q * q - (dx * dx + dy * dy) / 4.0;
    if (!(d > 0.0)) {
        return std::nullopt;
    }
    const double h = std::sqrt(d);
    const CVector3 u = CVector3(dx, dy, 0.0).Normalized();
    const double mx = p0.x - dx / 2.0, my = p0.y - dy / 2.0;
    // The centre goes to the side of the chord away from point 2. The side is taken from the exact integer
    // orientation of point 2 rather than from the signs of a normalised foot vector, whose rounding can leave
    // a tiny non-zero component on an axis-parallel chord and so pick the wrong side.
    const double toward = CrossProduct(p1, p0, p2) < 0 ? 1.0 : -1.0;
    return PointOf(TruncToInt(mx + toward * h * -u.y), TruncToInt(my + toward * h * u.x));
}

double IdealArcStart(double t, bool bulgesRight)
{
    return (bulgesRight ? 360.0 : 180.0) - t / 2.0;
}

IdealArc MakeIdealArc(POINT lower, int otherY, double t, bool bulgesRight)
{
    const double halfRadians = t / 2.0 / kDegreesPerRadian;
    IdealArc arc;
    arc.radius = (std::fabs(double(lower.y) - otherY) / 2.0) / std::sin(t / 2.0 / kDegreesPerRadian);
    const CVector3 g = bulgesRight ? CMatrix3::Rotation(halfRadians).TransformVector(-1.0, 0.0, 0.0)
                                   : CMatrix3::Rotation(-halfRadians).TransformVector(1.0, 0.0, 0.0);
    const CVector3 centre = CVector3(lower.x, lower.y, 0.0).Add(g.ScaleXY(arc.radius));
    arc.centreX = centre.x;
    arc.centreY = centre.y;
    arc.span = {IdealArcStart(t, bulgesRight), t};
    return arc;
}

} // namespace mervok::tarn::annotation
