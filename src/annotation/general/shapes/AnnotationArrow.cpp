/*
 * Draws, picks and marks for update a line between two points with a head at the first. Draw and
 * AddUpdateRegion both work on the converted screen points and ask HasHead, so the head's square
 * is excluded just when the head is drawn. Both return early with fewer than two points, which
 * HasHead relies on.
 */
#include "annotation/general/shapes/AnnotationArrow.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/general/shapes/SegmentBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {
constexpr double kHeadWidths = 10.0;       // pen widths
constexpr double kHeadUpdateWidths = 12.0; // update pen widths
constexpr double kShortestWithHead = 2.0;  // screen pixels

// The limit itself gives no head: ends at (0, 0) and (2, 0) are drawn as a bare line, (0, 0) and
// (3, 0) with a head.
bool HasHead(const std::vector<POINT>& screen)
{
    return Distance(screen[0], screen[1]) > kShortestWithHead;
}
} // namespace

int CAnnotationArrow::HitTest(CTarnImage& image, POINT screenPoint)
{
    return SegmentHitTest(*this, image, screenPoint);
}

void CAnnotationArrow::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() < 2) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        if (m_state == kStateDragging || m_state == kStateHover) {
            DrawHandles(canvas, style, {screen[0], screen[1]});
        }
        canvas.DrawLine(style.pen, ToPointF(screen[0]), ToPointF(screen[1]));
        if (HasHead(screen)) {
            // The head lies along the shaft, its point at the tip.
            DrawArrowHead(canvas, style.brush, kHeadWidths * style.penWidth, screen[0],
                          VectorBetween(screen[1], screen[0]));
        }
    });
}

void CAnnotationArrow::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.size() < 2) {
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        const double width = UpdatePenWidth(image, *this);
        // The handle squares are excluded in every state, although Draw shows them only while
        // dragged or hovered. The count of 2 keeps to the ends of the segment.
        ExcludeHandleSquares(region, {screen.data(), 2}, width);
        graphics::Path path;
        path.AddLine(ToPointF(screen[0]), ToPointF(screen[1]));
        ExcludeWidenedPath(region, std::move(path), width);
        if (HasHead(screen)) {
            // The square around the tip is 12 update pen widths, against 10 pen widths for the
            // head itself.
            ExcludeSquare(region, ToPointF(screen[0]), kHeadUpdateWidths * width);
        }
    });
}

} // namespace mervok::tarn::annotation
