#include "annotation/general/shapes/AnnotationEllipse.h"

#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/shapes/SegmentBodies.h"
#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"

namespace mervok::tarn::annotation {

int CAnnotationEllipse::HitTest(CTarnImage& image, POINT screenPoint)
{
    return EllipseHitTest(*this, image, screenPoint, EllipseBody::Inside);
}

bool CAnnotationEllipse::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return TwoPointCreationClick(*this, image, screenPoint, [this] { SetState(kStateIdle); });
}

bool CAnnotationEllipse::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint);
}

bool CAnnotationEllipse::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    return EllipseDrag(*this, image, screenPoint);
}

void CAnnotationEllipse::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() < 2) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        if (ShowsShapeHandles(m_state)) {
            const std::array<POINT, 4> handles = EllipseHandlePositions(screen[0], screen[1]);
            DrawHandles(canvas, style, {handles.begin(), handles.end()});
        }
        canvas.DrawEllipse(style.pen, NormalisedBox(screen[0], screen[1]));
    });
}

void CAnnotationEllipse::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.size() < 2) {
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        const double width = UpdatePenWidth(image, *this);
        if (ShowsShapeHandles(m_state)) {
            ExcludeHandleSquares(region, EllipseHandlePositions(screen[0], screen[1]), width);
        }
        graphics::Path path;
        path.AddEllipse(NormalisedBox(screen[0], screen[1]));
        ExcludeWidenedPath(region, std::move(path), width);
    });
}

} // namespace mervok::tarn::annotation
