/*
 * Creates a circle in two clicks and draws it with its diameter. The first click stores the same
 * position twice, as centre and rim; the rim then moves until the second click fixes it and makes
 * the figure idle. The base calls DrawCircle when both points exist.
 */
#include "annotation/general/circle/AnnotationRadialCircle.h"

#include "annotation/framework/PointConversions.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

namespace mervok::tarn::annotation {

bool CAnnotationRadialCircle::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    try {
        const std::size_t n = m_points.size();
        if (n == 0) {
            AddScreenPoint(image, screenPoint.x, screenPoint.y);
            AddScreenPoint(image, screenPoint.x, screenPoint.y);
            return false;
        }
        if (n == 2) {
            SetScreenPoint(image, 1, screenPoint);
            SetState(kStateIdle);
            return true;
        }
        if (n == 1) {
            SetScreenPoint(image, 0, screenPoint);
            AddScreenPoint(image, screenPoint.x, screenPoint.y);
        }
    } catch (...) {
        LogCurrentException();
    }
    // Reached with any count other than 0 or 2, or after an exception: the figure turns passive
    // and true is returned.
    SetState(kStatePassive);
    return true;
}

void CAnnotationRadialCircle::DrawCircle(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                                         const std::vector<POINT>& screen)
{
    // The label measures image pixels, the ellipse screen pixels: a screen distance of 25.9 gives
    // a radius of 25 and an ellipse 50 wide.
    const double diameter = 2.0 * Distance(m_points[0], m_points[1]);
    // The distance between two int points is finite and below 2^33, so it truncates as it is.
    const double r = std::trunc(Distance(screen[0], screen[1]));
    const graphics::PointF c = ToPointF(screen[0]);
    canvas.DrawEllipse(style.pen, graphics::RectF(c.x - r, c.y - r, 2.0 * r, 2.0 * r));
    DrawLabel(canvas, style, SizeText(image, diameter), {c.x + r + 10.0, c.y});
}

} // namespace mervok::tarn::annotation
