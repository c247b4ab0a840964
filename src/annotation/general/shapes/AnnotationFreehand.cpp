/*
 * Passes the creation gestures to the shared freehand functions, and draws the gathered points as
 * an open line. The handles, one for each point, appear in Draw and in the update region only
 * while dragging, so the two state checks must stay alike.
 */
#include "annotation/general/shapes/AnnotationFreehand.h"

#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"

namespace mervok::tarn::annotation {

// As an override, this also sends points added through the base interface to AddFreehandPoint.
void CAnnotationFreehand::AddPoint(POINT point)
{
    AddFreehandPoint(*this, point);
}

bool CAnnotationFreehand::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return FreehandPress(*this, image, screenPoint);
}

// The helper gets neither image nor position, so it must finish with what the annotation already
// holds.
bool CAnnotationFreehand::OnLButtonUp(CTarnImage&, POINT)
{
    return FreehandRelease(*this);
}

bool CAnnotationFreehand::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FreehandMove(*this, image, screenPoint);
}

void CAnnotationFreehand::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        if (m_state == kStateDragging) {
            DrawHandles(canvas, style, screen);
        }
        canvas.DrawLines(style.pen, ToPointFs(screen));
    });
}

void CAnnotationFreehand::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        const double width = UpdatePenWidth(image, *this);
        if (m_state == kStateDragging) {
            ExcludeHandleSquares(region, screen, width);
        }
        // A line needs two points; the check comes after the handles, so a single point being
        // dragged still has its square excluded.
        if (screen.size() < 2) {
            return;
        }
        graphics::Path path;
        path.AddLines(ToPointFs(screen));
        ExcludeWidenedPath(region, std::move(path), width);
    });
}

} // namespace mervok::tarn::annotation
