/*
 * Measures and normalizes double-precision points and snaps a point to a rectangle's outline,
 * leaving the projection onto each edge to ClosestPointOnSegment.
 */
#include "annotation/geometry/Shapes2D.h"

#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>

namespace mervok::tarn::annotation {

double Point2D::Angle() const
{
    return std::atan2(y, x);
}

Point2D Point2D::Normalized() const
{
    const double len = std::hypot(x, y);
    if (len == 0.0) {
        return *this;
    }
    return {x / len, y / len};
}

Point2D Rect2D::ClosestEdgePoint(Point2D p) const
{
    const Point2D tl{left, top}, tr{right, top}, br{right, bottom}, bl{left, bottom};
    const Point2D candidates[4] = {ClosestPointOnSegment(p, tl, bl), ClosestPointOnSegment(p, tr, br),
                                   ClosestPointOnSegment(p, tl, tr), ClosestPointOnSegment(p, bl, br)};
    Point2D best = candidates[0];
    double bestDistance = std::hypot(p.x - best.x, p.y - best.y);
    for (int i = 1; i < 4; ++i) {
        const double d = std::hypot(p.x - candidates[i].x, p.y - candidates[i].y);
        // Strictly less keeps the earlier edge on a tie: in a square from 0 to 10, (5, 5) is 5
        // from all four edges and gives (0, 5) on the left one.
        if (d < bestDistance) {
            bestDistance = d;
            best = candidates[i];
        }
    }
    return best;
}

// Contains needs ordered corners: left 10 and right 2 would hold no point until swapped here.
Rect2D Rect2D::Normalized() const
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

} // namespace mervok::tarn::annotation
