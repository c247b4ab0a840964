/*
 * Implements both corner shutters in one class, with m_shape choosing between rectangle and
 * ellipse wherever they differ. Pointer input goes to the shared shape functions, and creation is
 * the same for both. Path, outline and handles are derived from screen points 0 and 1, which exist
 * because the base checks MinimumPoints() first.
 */
#include "annotation/general/shutter/CornerShutter.h"

#include "annotation/general/shapes/SegmentBodies.h"
#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"

namespace mervok::tarn::annotation {

int CCornerShutter::HitTest(CTarnImage& image, POINT screenPoint)
{
    // The choice must match the one in OnMouseDrag and Handles: a handle code reported here has to
    // be one that the drag of the same shape understands.
    return m_shape == Shape::Rectangle ? RectangleHitTest(*this, image, screenPoint)
                                       : EllipseHitTest(*this, image, screenPoint, EllipseBody::OnOutline);
}

bool CCornerShutter::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return TwoPointCreationClick(*this, image, screenPoint, [this] { SetState(kStateIdle); });
}

bool CCornerShutter::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return SegmentMouseMove(*this, image, screenPoint);
}

bool CCornerShutter::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    return m_shape == Shape::Rectangle ? RectangleDrag(*this, image, screenPoint)
                                       : EllipseDrag(*this, image, screenPoint);
}

graphics::Path CCornerShutter::ShapePath(const std::vector<POINT>& screen) const
{
    graphics::Path path;
    // DrawOutline computes the same box, so the opening in the cover and the outline around it
    // cannot drift apart.
    const graphics::RectF box = NormalisedBox(screen[0], screen[1]);
    m_shape == Shape::Rectangle ? path.AddRectangle(box) : path.AddEllipse(box);
    return path;
}

void CCornerShutter::DrawOutline(graphics::Canvas& canvas, const graphics::Pen& pen,
                                 const std::vector<POINT>& screen) const
{
    const graphics::RectF box = NormalisedBox(screen[0], screen[1]);
    m_shape == Shape::Rectangle ? canvas.DrawRectangle(pen, box) : canvas.DrawEllipse(pen, box);
}

std::vector<POINT> CCornerShutter::Handles(const std::vector<POINT>& screen) const
{
    if (!ShowsShapeHandles(m_state)) {
        return {};
    }
    // The two helpers return different numbers of positions, eight and four, so each result is
    // copied into a vector within its own branch.
    if (m_shape == Shape::Rectangle) {
        const auto handles = RectangleHandlePositions(screen[0], screen[1]);
        return {handles.begin(), handles.end()};
    }
    const auto handles = EllipseHandlePositions(screen[0], screen[1]);
    return {handles.begin(), handles.end()};
}

} // namespace mervok::tarn::annotation
