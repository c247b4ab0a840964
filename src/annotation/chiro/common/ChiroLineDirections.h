// The directions the analyses read from their two-point lines: reference lines read left to right, the
// FCL line read upwards, so that the angles the reports print do not depend on the order of the clicks.
#pragma once

#include "annotation/geometry/Point.h"
#include "annotation/geometry/Vector3.h"

#include <vector>

namespace mervok::tarn::annotation {

// Point 0 minus point 1, reversed when it points left (x < 0), as a unit vector (z 0). The zero vector for a
// line of zero length or with fewer than two points.
CVector3 RightwardLineDirection(const std::vector<POINT>& points);
// Point 0 minus point 1, reversed when it points down (y > 0), as a unit vector; zero as above.
CVector3 UpwardLineDirection(const std::vector<POINT>& points);

} // namespace mervok::tarn::annotation
