#include "annotation/general/spot/AnnotationMarkSpot.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"

namespace mervok::tarn::annotation {

bool CAnnotationMarkSpot::OnLButtonDown(CTarnImage& image, POINT screenPoint) {
    return PlaceSingleClick(*this, image, screenPoint) || CTarnAnnotation::OnLButtonDown(image, screenPoint);
}

void CAnnotationMarkSpot::Draw(CTarnImage& image, graphics::Canvas& canvas) {
    if (m_points.empty()) {
        return;
    }
    DrawInToolFrame(image, canvas, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const double w = static_cast<float>(style.penWidth);
        canvas.FillEllipse(style.brush, HandleSquare(ToPointF(screen[0]), 2.0 * w));
    });
}

void CAnnotationMarkSpot::AddUpdateRegion(CTarnImage& image, graphics::Region& region) {
    if (m_points.empty()) {
        return;
    }
    UpdateRegionInToolFrame(image, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        region.Exclude(HandleSquare(ToPointF(screen[0]), 2.25 * (GetPenWidth(image, m_textMode) + 2.0)));
    });
}

} // namespace mervok::tarn::annotation
