// Conversions between the annotation's point, rectangle and vector types and the drawing layer's.
#pragma once

#include "annotation/geometry/Point.h"
#include "annotation/geometry/Shapes2D.h"
#include "annotation/geometry/Vector3.h"
#include "graphics/Types.h"

#include <optional>
#include <vector>

namespace mervok::tarn::annotation {

inline graphics::PointF ToPointF(POINT p)
{
    return {double(p.x), double(p.y)};
}
inline graphics::PointF ToPointF(Point2D p)
{
    return {p.x, p.y};
}
// x and y of the vector; z is dropped.
inline graphics::PointF ToPointF(const CVector3& v)
{
    return {v.x, v.y};
}
inline Point2D ToPoint2D(POINT p)
{
    return {double(p.x), double(p.y)};
}
inline Point2D ToPoint2D(graphics::PointF p)
{
    return {p.x, p.y};
}
// Each coordinate truncated toward zero, saturating at the int range; nothing when either is not finite.
inline std::optional<POINT> ToPOINT(graphics::PointF p)
{
    return PointOf(TruncToInt(p.x), TruncToInt(p.y));
}
inline graphics::RectF ToRectF(const Rect2D& r)
{
    return graphics::RectF::FromLTRB(r.left, r.top, r.right, r.bottom);
}
inline Rect2D ToRect2D(const graphics::RectF& r)
{
    return {r.Left(), r.Top(), r.Right(), r.Bottom()};
}

std::vector<graphics::PointF> ToPointFs(const std::vector<POINT>& points);

} // namespace mervok::tarn::annotation
