#include "annotation/general/shutter/AnnotationShutterEllipse.h"

#include "annotation/general/shapes/SegmentBodies.h"
#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"

namespace mervok::tarn::annotation {

// Gives the elliptical shutter its pointer handling and its geometry. Hits, clicks, moves and
// drags go to shared shape functions; path, outline and handles come from the box of screen points
// 0 and 1.
int CAnnotationShutterEllipse::HitTest(CTarnImage& image, POINT screenPoint)
{
    return EllipseHitTest(*this, image, screenPoint, EllipseBody::OnOutline);
}

bool CAnnotationShutterEllipse::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return TwoPointCreationClick(*this, image, screenPoint, [this] { SetState(kStateIdle); });
}

bool CAnnotationShutterEllipse::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint);
}

bool CAnnotationShutterEllipse::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    return EllipseDrag(*this, image, screenPoint);
}

graphics::Path CAnnotationShutterEllipse::ShapePath(const std::vector<POINT>& screen) const
{
    graphics::Path path;
    // The ellipse is inscribed in the same box that DrawOutline uses, so cover and outline meet.
    // Both points exist here, because the shutter base checks MinimumPoints() before it asks for a
    // path.
    path.AddEllipse(NormalisedBox(screen[0], screen[1]));
    return path;
}

void CAnnotationShutterEllipse::DrawOutline(graphics::Canvas& canvas, const graphics::Pen& pen,
                                            const std::vector<POINT>& screen) const
{
    canvas.DrawEllipse(pen, NormalisedBox(screen[0], screen[1]));
}

std::vector<POINT> CAnnotationShutterEllipse::Handles(const std::vector<POINT>& screen) const
{
    // Draw and AddUpdateRegion both take their handles from here, so what is painted and what is
    // taken out of the update region follow the same state.
    if (!ShowsShapeHandles(m_state)) {
        return {};
    }
    const auto handles = EllipseHandlePositions(screen[0], screen[1]);
    return {handles.begin(), handles.end()};
}

} // namespace mervok::tarn::annotation
