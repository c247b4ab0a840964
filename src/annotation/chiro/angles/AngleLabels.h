// What the chiropractic line and angle tools share when they print an angle: the unit direction between two
// points, which is zero (and so no angle) for two points in the same place, and the degree texts.
#pragma once

#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/geometry/Point.h"
#include "annotation/geometry/Vector3.h"

#include <optional>
#include <string>

namespace mervok::tarn::annotation {

inline constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;

// The unit vector of a - b; the zero vector when the two points coincide.
CVector3 UnitDirection(POINT a, POINT b);
// Degrees with two decimals and the degree sign ("5.71°").
std::string DegreesText2(double degrees);
// Degrees with one decimal and the degree sign ("5.7°").
std::string DegreesText1(double degrees);

} // namespace mervok::tarn::annotation
