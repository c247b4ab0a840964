#include "annotation/general/shapes/BoxShape.h"

#include "annotation/framework/ToolFrame.h"
#include "annotation/general/shapes/SegmentBodies.h"
#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"

namespace mervok::tarn::annotation {

int CBoxShape::HitTest(CTarnImage& image, POINT screenPoint)
{
    return RectangleHitTest(*this, image, screenPoint);
}

bool CBoxShape::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return TwoPointCreationClick(*this, image, screenPoint, [this] { SetState(kStateIdle); });
}

bool CBoxShape::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint);
}

bool CBoxShape::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    return RectangleDrag(*this, image, screenPoint);
}

void CBoxShape::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() < 2) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        if (ShowsShapeHandles(m_state)) {
            const std::array<POINT, 8> handles = RectangleHandlePositions(screen[0], screen[1]);
            DrawHandles(canvas, style, {handles.begin(), handles.end()});
        }
        canvas.DrawRectangle(style.pen, NormalisedBox(screen[0], screen[1]));
    });
}

void CBoxShape::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.size() < 2) {
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        const double width = UpdatePenWidth(image, *this);
        if (ShowsShapeHandles(m_state)) {
            ExcludeHandleSquares(region, RectangleHandlePositions(screen[0], screen[1]), width);
        }
        graphics::Path path;
        path.AddRectangle(NormalisedBox(screen[0], screen[1]));
        ExcludeWidenedPath(region, std::move(path), width);
    });
}

} // namespace mervok::tarn::annotation
