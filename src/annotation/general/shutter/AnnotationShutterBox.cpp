/*
 * Gives the rectangular shutter its pointer handling and its geometry. Hits, clicks, moves and
 * drags go to shared shape functions, while path, outline and handles are computed from screen
 * points 0 and 1.
 */
#include "annotation/general/shutter/AnnotationShutterBox.h"

#include "annotation/general/shapes/SegmentBodies.h"
#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"

namespace mervok::tarn::annotation {

int CAnnotationShutterBox::HitTest(CTarnImage& image, POINT screenPoint)
{
    return RectangleHitTest(*this, image, screenPoint);
}

bool CAnnotationShutterBox::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return TwoPointCreationClick(*this, image, screenPoint, [this] { SetState(kStateIdle); });
}

bool CAnnotationShutterBox::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint);
}

bool CAnnotationShutterBox::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    return RectangleDrag(*this, image, screenPoint);
}

graphics::Path CAnnotationShutterBox::ShapePath(const std::vector<POINT>& screen) const
{
    graphics::Path path;
    // Built from the same box as DrawOutline, so the edge of the uncovered area and the drawn
    // outline coincide. Indexing points 0 and 1 relies on the shutter base, which returns early
    // below MinimumPoints(), here 2.
    path.AddRectangle(NormalisedBox(screen[0], screen[1]));
    return path;
}

void CAnnotationShutterBox::DrawOutline(graphics::Canvas& canvas, const graphics::Pen& pen,
                                        const std::vector<POINT>& screen) const
{
    canvas.DrawRectangle(pen, NormalisedBox(screen[0], screen[1]));
}

std::vector<POINT> CAnnotationShutterBox::Handles(const std::vector<POINT>& screen) const
{
    // An empty list leaves the base with no handles to draw or to take out of the update region.
    if (!ShowsShapeHandles(m_state)) {
        return {};
    }
    const auto handles = RectangleHandlePositions(screen[0], screen[1]);
    return {handles.begin(), handles.end()};
}

} // namespace mervok::tarn::annotation
