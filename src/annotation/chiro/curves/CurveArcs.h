// The arc geometry the spine-curve tools share: the angle of an arc end, the shorter arc between two ends,
// the arc through a chord of a known radius that bulges towards a side point, and the ideal arc of a set
// angle over a vertical chord.
#pragma once

#include "annotation/framework/AnnotationTypes.h"
#include "annotation/geometry/Point.h"
#include "annotation/geometry/Vector3.h"

#include <optional>

namespace mervok::tarn::annotation {

// Keys of the curve tools (Windows virtual-key codes).
inline constexpr KeyCode kCurveKeyPlus = 187;
inline constexpr KeyCode kCurveKeyMinus = 189;
inline constexpr KeyCode kCurveKeyComma = 188;
inline constexpr KeyCode kCurveKeyPeriod = 190;
inline constexpr KeyCode kCurveKeyLeftBracket = 219;
inline constexpr KeyCode kCurveKeyRightBracket = 221;
inline constexpr KeyCode kCurveKeyF = 70;

// The ideal angle's limits when changed by keys (degrees).
inline constexpr double kSmallestIdealAngle = 35.0;
inline constexpr double kLargestIdealAngle = 50.0;
// The angle changed by a key step (+1 or -1 degree), held within the limits.
double StepIdealAngle(double degrees, double step);

// Start and sweep of an arc in degrees, clockwise from the x axis with y growing downwards.
struct ArcSpan {
    double start = 0.0;
    double sweep = 0.0;
};

// The angle of a unit vector in degrees: acos(e.x) when e.y > 0, else 360 minus it.
double ArcEndAngle(const CVector3& unit);
// The shorter arc between the ends at angles a0 and a1: from the smaller angle over |a0 - a1|, a sweep above
// 180 being replaced by sweep - 360.
ArcSpan ShorterArc(double a0, double a1);

// The radius (millimetres) on which a chord of that many pixels spans a 63 degree arc, at x spacing sx.
double RadiusFor63DegreeArc(double chordPixels, double sx);

// The circle of radius q (pixels) through the chord ends p0 and p1 whose centre lies on the side of the chord
// away from p2, the centre truncated towards zero to a pixel. None when the radius is too short for the
// chord (no such circle), or when the centre lands on no pixel.
std::optional<POINT> ChordArcCentre(POINT p0, POINT p1, POINT p2, double q);

// The ideal arc from the lower end E up (or down) to F = (E.x, F.y) spanning t degrees: its radius
// R = (|E.y - F.y| / 2) / sin(t / 2) in pixels and its centre E + R g, where g is (1, 0) turned by -t/2
// (bulging left) or (-1, 0) turned by +t/2 (bulging right). Its start angle is 180 - t/2 (left) or
// 360 - t/2 (right), its sweep t.
struct IdealArc {
    double radius = 0.0;
    double centreX = 0.0;
    double centreY = 0.0;
    ArcSpan span;
};
IdealArc MakeIdealArc(POINT lower, int otherY, double t, bool bulgesRight);
// The start angle of the ideal arc on its side.
double IdealArcStart(double t, bool bulgesRight);

} // namespace mervok::tarn::annotation
