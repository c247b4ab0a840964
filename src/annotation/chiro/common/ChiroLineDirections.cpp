/*
 * Turns two-point lines and source annotations into unit vectors, or into nothing when no
 * direction exists. Both line readers share one helper and differ only in the test that reverses
 * the vector. All results pass through DirectionOf, so the length check sits in one place.
 */
#include "annotation/chiro/common/ChiroLineDirections.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/TarnAnnotation.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

std::optional<CVector3> UnitFromSecondToFirst(const std::vector<POINT>& points, bool reverse(const CVector3&))
{
    if (points.size() < 2) {
        return std::nullopt;
    }
    CVector3 v = VectorBetween(points[0], points[1]);
    if (reverse(v)) {
        v = {-v.x, -v.y, 0.0};
    }
    return DirectionOf(v);
}

} // namespace

std::optional<CVector3> DirectionOf(const CVector3& v)
{
    const double length = v.Length();
    // The negated comparison also rejects a NaN length, which a plain length <= 0.0 would let
    // through.
    if (!(length > 0.0) || !std::isfinite(length)) {
        return std::nullopt;
    }
    return CVector3{v.x / length, v.y / length, v.z / length};
}

std::optional<CVector3> RightwardLineDirection(const std::vector<POINT>& points)
{
    return UnitFromSecondToFirst(points, [](const CVector3& v) { return v.x < 0.0; });
}

std::optional<CVector3> UpwardLineDirection(const std::vector<POINT>& points)
{
    // Image y grows downwards: points (10,100) and (10,40) give (0,60), which is reversed to
    // (0,-1).
    return UnitFromSecondToFirst(points, [](const CVector3& v) { return v.y > 0.0; });
}

std::optional<CVector3> SourceDirection(const CTarnAnnotation& source)
{
    return DirectionOf(source.GetDirection());
}

bool TakeSourceDirection(std::optional<CVector3>& taken, const CTarnAnnotation& source)
{
    const std::optional<CVector3> direction = SourceDirection(source);
    if (direction) {
        taken = direction;
    }
    return direction.has_value();
}

} // namespace mervok::tarn::annotation
