#include "annotation/chiro/common/ChiroLineDirections.h"

#include "annotation/framework/DrawingHelpers.h"

namespace mervok::tarn::annotation {

namespace {

CVector3 UnitFromSecondToFirst(const std::vector<POINT>& points, bool reverse(const CVector3&))
{
    if (points.size() < 2) {
        return kZeroVector3;
    }
    CVector3 v = VectorBetween(points[0], points[1]);
    if (reverse(v)) {
        v = {-v.x, -v.y, 0.0};
    }
    v.Normalize();
    return v;
}

} // namespace

CVector3 RightwardLineDirection(const std::vector<POINT>& points)
{
    return UnitFromSecondToFirst(points, [](const CVector3& v) { return v.x < 0.0; });
}

CVector3 UpwardLineDirection(const std::vector<POINT>& points)
{
    return UnitFromSecondToFirst(points, [](const CVector3& v) { return v.y > 0.0; });
}

} // namespace mervok::tarn::annotation
