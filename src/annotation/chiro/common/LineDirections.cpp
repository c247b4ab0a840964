/*
 * Gives a two-point line a rightward unit vector.
 */
#include "annotation/chiro/common/LineDirections.h"

namespace mervok::tarn::annotation {

CVector3 RightwardLineDirection(const std::vector<POINT>& points)
{
    if (points.size() < 2) {
        return CVector3::Zero();
    }
    // Subtracting as doubles avoids integer overflow; (100,50) and (300,50) give (-200,0),
    // reversed to (1,0).
    CVector3 v(double(points[0].x) - points[1].x, double(points[0].y) - points[1].y, 0.0);
    if (v.x < 0.0) {
        v = v.Reversed();
    }
    v.Normalize();
    return v;
}

} // namespace mervok::tarn::annotation
