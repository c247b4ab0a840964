/*
 * Collects a polygon from the pointer and supplies it as the opening of a shutter. Press, move and
 * release go to the shared freehand functions, and AddPoint filters what is stored; path, outline
 * and handles are then made from the whole list of screen points.
 */
#include "annotation/general/shutter/AnnotationShutterFreehand.h"

#include "annotation/framework/PointConversions.h"
#include "annotation/general/shapes/ShapeBodies.h"

namespace mervok::tarn::annotation {

void CAnnotationShutterFreehand::AddPoint(POINT point)
{
    AddFreehandPoint(*this, point);
}

int CAnnotationShutterFreehand::HitTest(CTarnImage& image, POINT screenPoint)
{
    return CTarnAnnotation::HitTest(image, screenPoint);
}

bool CAnnotationShutterFreehand::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return FreehandPress(*this, image, screenPoint);
}

bool CAnnotationShutterFreehand::OnLButtonUp(CTarnImage&, POINT)
{
    return FreehandRelease(*this);
}

bool CAnnotationShutterFreehand::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FreehandMove(*this, image, screenPoint);
}

graphics::Path CAnnotationShutterFreehand::ShapePath(const std::vector<POINT>& screen) const
{
    graphics::Path path;
    // The base admits a single point here, since MinimumPoints() is 1, so the cover can be
    // requested from the first point on. DrawOutline makes the same conversion, which keeps
    // outline and opening on the same vertices.
    const std::vector<graphics::PointF> polygon = ToPointFs(screen);
    path.AddPolygon(polygon);
    return path;
}

void CAnnotationShutterFreehand::DrawOutline(graphics::Canvas& canvas, const graphics::Pen& pen,
                                             const std::vector<POINT>& screen) const
{
    const std::vector<graphics::PointF> polygon = ToPointFs(screen);
    canvas.DrawPolygon(pen, polygon);
}

std::vector<POINT> CAnnotationShutterFreehand::Handles(const std::vector<POINT>& screen) const
{
    return m_state == kStateDragging ? screen : std::vector<POINT>{};
}

} // namespace mervok::tarn::annotation
