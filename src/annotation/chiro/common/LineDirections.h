// Directions of two-point lines that the analyses compare with each other, so every line family measures
// its tilt the same way.
#pragma once

#include "annotation/geometry/Point.h"
#include "annotation/geometry/Vector3.h"

#include <vector>

namespace mervok::tarn::annotation {

// The unit vector between points 0 and 1 turned to point right (x >= 0), z 0. A line whose ends coincide
// gives the zero vector, and so does one with fewer than two points: it has no direction.
CVector3 RightwardLineDirection(const std::vector<POINT>& points);

} // namespace mervok::tarn::annotation
