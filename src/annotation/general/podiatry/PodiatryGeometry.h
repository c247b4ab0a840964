// The geometry the podiatry tools and their report share: midpoints of point pairs placed across a bone,
// unit axes between them, their angles, and the look-up of the other podiatry tools on the image.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/geometry/Vector3.h"
#include "graphics/Types.h"

#include <cstddef>
#include <optional>
#include <string>

namespace mervok::tarn::annotation {

// a - b divided by its length; the zero vector when a equals b.
CVector3 UnitBetween(POINT a, POINT b);
// The axis through the midpoints of the pairs (a1, a2) and (b1, b2), from the second to the first, as a
// unit vector.
CVector3 PairAxis(POINT a1, POINT a2, POINT b1, POINT b2);
// acos of the dot product of the two unit (or zero) vectors, in degrees.
double AxisAngle(const CVector3& a, const CVector3& b);
// A crossing point rounded to pixels: each coordinate plus 0.5, truncated.
std::optional<POINT> RoundCrossing(const CVector3& crossing);
// from + t (to - from), as a drawing point.
graphics::PointF Beyond(POINT from, POINT to, double t);

// The last annotation in the image's list, other than self, whose type or alias type is the name, which is
// not being created and has at least minPoints points; empty when there is none. Tools with fewer points
// cannot give the values taken from them and count as absent.
AnnotationPtr LastCompleteSource(CTarnImage& image, const CTarnAnnotation& self, const std::string& typeName,
                                 std::size_t minPoints);

} // namespace mervok::tarn::annotation
