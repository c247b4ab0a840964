/*
 * Tests, draws and excludes a horizontal line from the y of a single point, spanning a fixed range
 * of screen x.
 */
#include "annotation/general/axis/AnnotationHAxis.h"

#include "annotation/framework/TarnImage.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

int CAnnotationHAxis::HitTest(CTarnImage& image, POINT screenPoint)
{
    if (m_points.empty()) {
        return 0;
    }
    POINT p = m_points[0];
    // The point is converted in place; if that fails, nothing is hit.
    if (!image.ImageToScreen(p)) {
        return 0;
    }
    const double d = DistanceToSegment(screenPoint, {-kExtent, p.y}, {kExtent, p.y});
    return std::fabs(d) < kHandleHitDistance ? 1 : 0;
}

void CAnnotationHAxis::DrawAt(graphics::Canvas& canvas, const DrawingStyle& style, POINT screen)
{
    canvas.DrawLine(style.pen, {double(-kExtent), double(screen.y)}, {double(kExtent), double(screen.y)});
}

void CAnnotationHAxis::ExcludeAt(graphics::Region& region, double widenedPenWidth, POINT screen)
{
    // The strip is centred on the line: at y 100 with a width of 6 it covers 97 to 103.
    region.Exclude(graphics::RectF(-kExtent, screen.y - widenedPenWidth / 2.0, 2.0 * kExtent, widenedPenWidth));
}

} // namespace mervok::tarn::annotation
