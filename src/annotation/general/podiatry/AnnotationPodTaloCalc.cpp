/*
 * Builds two axes in image pixels, one through a pair of points and one through two midpoints, and
 * uses their rounded crossing both to measure the angle and to extend the drawn axis.
 */
#include "annotation/general/podiatry/AnnotationPodTaloCalc.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/general/podiatry/PodiatryGeometry.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <limits>

namespace mervok::tarn::annotation {

double CAnnotationPodTaloCalc::GetValue(CTarnImage&)
{
    if (m_points.size() != kPoints) {
        return 0.0;
    }
    const std::vector<POINT>& p = m_points;
    const CVector3 line = UnitBetween(p[0], p[1]);
    const POINT m2 = Midpoint(p[4], p[5]);
    const CVector3 talar = UnitBetween(m2, Midpoint(p[2], p[3]));
    // The z component of the cross product is zero for parallel axes, and also when coincident
    // points leave either unit vector zero.
    if (line.x * talar.y - line.y * talar.x == 0.0) {
        return 0.0;
    }
    const std::optional<POINT> crossing = RoundCrossing(IntersectRays(p[0], line, m2, talar));
    if (!crossing) {
        // Axes that meet on no pixel have no angle to show.
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Both vectors end at the crossing, so the angle depends on which side of it m2 and p[0] lie:
    // 50 degrees becomes 130 when one of them is on the other side.
    return AxisAngle(UnitBetween(*crossing, m2), UnitBetween(*crossing, p[0]));
}

void CAnnotationPodTaloCalc::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                                        const std::vector<POINT>& s)
{
    if (s.size() < 2) {
        return;
    }
    DrawExtendedLine(canvas, style.pen, s[0], s[1], 1.25);
    if (m_points.size() != kPoints) {
        return;
    }
    const std::vector<POINT>& p = m_points;
    const CVector3 line = UnitBetween(p[0], p[1]);
    const POINT m1 = Midpoint(p[2], p[3]), m2 = Midpoint(p[4], p[5]);
    std::vector<POINT> axis{m1, m2};
    std::optional<POINT> crossing = RoundCrossing(IntersectRays(m1, UnitBetween(m2, m1), p[0], line));
    // Both conversions overwrite their argument, so the crossing has to be found in image pixels
    // first; if either fails, the talar axis is left out.
    if (crossing && image.ImageToScreenPoints(axis) && image.ImageToScreen(*crossing)) {
        DrawExtendedLine(canvas, style.pen, axis[0], *crossing, 1.5);
    }
}

} // namespace mervok::tarn::annotation
