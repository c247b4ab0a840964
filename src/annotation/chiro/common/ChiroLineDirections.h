// The directions the analyses read from their lines: reference lines read left to right, the FCL line read
// upwards, so that the angles the reports print do not depend on the order of the clicks. A line without a
// direction (fewer than two points, or two points in one place) gives none: it is no source, never a line at
// 0 degrees, so a report leaves out the rows that need it and publishes nothing from it.
#pragma once

#include "annotation/geometry/Point.h"
#include "annotation/geometry/Vector3.h"

#include <optional>
#include <vector>

namespace mervok::tarn::annotation {

class CTarnAnnotation;

// The vector normalised; none when it has no length or is not finite, so that no angle is measured against it.
std::optional<CVector3> DirectionOf(const CVector3& v);

// Point 0 minus point 1, reversed when it points left (x < 0), as a unit vector (z 0).
std::optional<CVector3> RightwardLineDirection(const std::vector<POINT>& points);
// Point 0 minus point 1, reversed when it points down (y > 0), as a unit vector.
std::optional<CVector3> UpwardLineDirection(const std::vector<POINT>& points);

// The direction a source annotation gives through GetDirection, whose zero vector stands for a line without a
// direction: none then. Every report reads its source lines through here.
std::optional<CVector3> SourceDirection(const CTarnAnnotation& source);
// A report's gathering step: the source's direction replaces the one taken before (true); a source without a
// direction leaves it as it was (false), so the values read with the line are not taken either.
bool TakeSourceDirection(std::optional<CVector3>& taken, const CTarnAnnotation& source);

} // namespace mervok::tarn::annotation
