/*
 * Handles a vertical line through one point: a click places it, and the hit test, the drawing and
 * the update region each build the same line from that point's screen x. With no point yet, the
 * hit test returns 0 and the other two do nothing.
 */
#include "annotation/general/axis/AnnotationVAxis.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

int CAnnotationVAxis::HitTest(CTarnImage& image, POINT screenPoint)
{
    if (m_points.empty()) {
        return 0;
    }
    POINT axis = m_points[0];
    if (!image.ImageToScreen(axis)) {
        return 0;
    }
    const double d = DistanceToSegment(screenPoint, {axis.x, -kExtent}, {axis.x, kExtent});
    return std::fabs(d) < kHandleHitDistance ? kHitLine : 0;
}

bool CAnnotationVAxis::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    // One click completes the axis, so true is returned at once; in other states the base handles
    // the click.
    if (m_state == kStateCreating) {
        PlaceSingleClick(*this, image, screenPoint);
        return true;
    }
    return CTarnAnnotation::OnLButtonDown(image, screenPoint);
}

void CAnnotationVAxis::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.empty()) {
        return;
    }
    // Only the first point goes into the frame, so screen[0] is the axis.
    DrawInToolFrame(image, canvas, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const double x = screen[0].x;
        canvas.DrawLine(style.pen, {x, double(-kExtent)}, {x, double(kExtent)});
    });
}

void CAnnotationVAxis::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.empty()) {
        return;
    }
    UpdateRegionInToolFrame(image, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        const double x = screen[0].x;
        // A pen 3 wide gives a strip 5 wide, one pixel more on each side.
        ExcludeWidenedLine(region, GetPenWidth(image, m_textMode) + 2.0, {x, double(-kExtent)}, {x, double(kExtent)});
    });
}

} // namespace mervok::tarn::annotation
