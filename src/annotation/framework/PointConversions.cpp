/*
 * Converts a whole list of integer points for drawing, one ToPointF call each, keeping order and
 * count.
 */
#include "annotation/framework/PointConversions.h"

namespace mervok::tarn::annotation {

std::vector<graphics::PointF> ToPointFs(const std::vector<POINT>& points)
{
    std::vector<graphics::PointF> out;
    out.reserve(points.size());
    for (const POINT& p : points) {
        out.push_back(ToPointF(p));
    }
    return out;
}

} // namespace mervok::tarn::annotation
