/*
 * Gives the angle tools their hit test and point count check, using the count and segments passed
 * to the constructor.
 */
#include "annotation/general/angle/AngleTool.h"

#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

int CAngleTool::HitTest(CTarnImage& image, POINT screenPoint)
{
    if (const int code = CTarnAnnotation::HitTest(image, screenPoint); code != 0) {
        return code;
    }
    std::vector<POINT> s;
    if (!ScreenPoints(image, s)) {
        return 0;
    }
    for (const auto& [a, b] : m_body) {
        // While a figure is being created, its point list may be too short for a segment's
        // indexes.
        if (a < s.size() && b < s.size() &&
            std::fabs(DistanceToSegment(screenPoint, s[a], s[b])) < kHandleHitDistance) {
            return kHitBody;
        }
    }
    return 0;
}

int CAngleTool::FromXML(xmlcc::ElementPtr element)
{
    return CTarnAnnotation::FromXML(element) == 1 && m_points.size() == m_pointCount ? 1 : 0;
}

} // namespace mervok::tarn::annotation
