#include "annotation/general/axis/AnnotationHAxis.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

int CAnnotationHAxis::HitTest(CTarnImage& image, POINT screenPoint) {
    if (m_points.empty()) {
        return 0;
    }
    POINT p = m_points[0];
    if (!image.ImageToScreen(p)) {
        return 0;
    }
    const double d = DistanceToSegment(screenPoint, {-kExtent, p.y}, {kExtent, p.y});
    return std::fabs(d) < kHandleHitDistance ? 1 : 0;
}

bool CAnnotationHAxis::OnLButtonDown(CTarnImage& image, POINT screenPoint) {
    return PlaceSingleClick(*this, image, screenPoint) || CTarnAnnotation::OnLButtonDown(image, screenPoint);
}

void CAnnotationHAxis::Draw(CTarnImage& image, graphics::Canvas& canvas) {
    if (m_points.empty()) {
        return;
    }
    DrawInToolFrame(image, canvas, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const double y = screen[0].y;
        canvas.DrawLine(style.pen, {double(-kExtent), y}, {double(kExtent), y});
    });
}

void CAnnotationHAxis::AddUpdateRegion(CTarnImage& image, graphics::Region& region) {
    if (m_points.empty()) {
        return;
    }
    UpdateRegionInToolFrame(image, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        const double width = GetPenWidth(image, m_textMode) + 2.0;
        region.Exclude(graphics::RectF(-kExtent, screen[0].y - width / 2.0, 2.0 * kExtent, width));
    });
}

} // namespace mervok::tarn::annotation
