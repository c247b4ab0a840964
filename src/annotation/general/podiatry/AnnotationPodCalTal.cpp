/*
 * Draws its lines and angle labels in stages as points are added: the first line at two points,
 * the second with its label at three, the talar axis only at the full count. The angles come from
 * the image points in m_points, while the screen points place the drawing.
 */
#include "annotation/general/podiatry/AnnotationPodCalTal.h"

#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/general/podiatry/PodiatryGeometry.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

// The label point halfway between two points given as sums of coordinates (integer divisions).
graphics::PointF HalfwayLabel(std::int64_t x2, std::int64_t y2)
{
    return {double(x2 / 2), double(y2 / 2)};
}

} // namespace

void CAnnotationPodCalTal::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                                      const std::vector<POINT>& s)
{
    const std::vector<POINT>& p = m_points;
    if (s.size() < 2) {
        return;
    }
    canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(s[1]));
    if (s.size() < 3) {
        return;
    }
    const CVector3 reference = UnitBetween(p[1], p[0]);
    const CVector3 calcaneal = UnitBetween(p[1], p[2]);
    // Halfway between point 2 and the middle of the reference line.
    const std::int64_t midX = (std::int64_t(s[0].x) + s[1].x) / 2, midY = (std::int64_t(s[0].y) + s[1].y) / 2;
    // With screen points (0, 0), (100, 0) and (40, 80) the middle is (50, 0) and the label goes to
    // (45, 40).
    DrawLabel(canvas, style, FormatText("%.1f\u00B0", AxisAngle(calcaneal, reference)),
              HalfwayLabel(s[2].x + midX, s[2].y + midY));
    canvas.DrawLine(style.pen, ToPointF(s[1]), ToPointF(s[2]));
    if (p.size() != kPoints) {
        return;
    }
    const POINT m1 = Midpoint(p[3], p[4]), m2 = Midpoint(p[5], p[6]);
    std::vector<POINT> axis{m1, m2};
    const CVector3 talar = UnitBetween(m1, m2);
    // Found in image coordinates and converted afterwards, like the axis ends. Without a crossing
    // the line is left out, but the label still appears.
    std::optional<POINT> crossing = RoundCrossing(IntersectRays(m1, talar, p[0], reference));
    if (!image.ImageToScreenPoints(axis)) {
        return;
    }
    if (crossing && image.ImageToScreen(*crossing)) {
        canvas.DrawLine(style.pen, ToPointF(axis[0]), ToPointF(*crossing));
    }
    DrawLabel(canvas, style, FormatText("%.1f\u00B0", AxisAngle(talar, reference)),
              HalfwayLabel(std::int64_t(axis[1].x) + s[0].x, std::int64_t(axis[1].y) + s[0].y));
}

} // namespace mervok::tarn::annotation
