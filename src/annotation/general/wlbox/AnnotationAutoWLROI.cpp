/*
 * Draws a two-corner rectangle with a heavy outline and a label, and takes its outline and handles
 * out of an update region. Draw and AddUpdateRegion both convert m_points through a tool frame and
 * derive handles and box from the same two helpers, so a change to the drawn shape has to be made
 * in both.
 */
#include "annotation/general/wlbox/AnnotationAutoWLROI.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/shapes/SegmentBodies.h"
#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"

namespace mervok::tarn::annotation {

namespace {

// The outline is this many ordinary strokes wide.
constexpr double kStrokeScale = 2.0;

} // namespace

bool CAnnotationAutoWLROI::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return TwoPointCreationClick(*this, image, screenPoint, [this] { SetState(kStatePassive); });
}

void CAnnotationAutoWLROI::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    // The callback indexes screen[0] and screen[1], so a shape still short of its second corner
    // must stop here.
    if (m_points.size() < 2) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        DrawingStyle style = MakeDrawingStyle(image, *this);
        // The pen carries its own width, so the style's number and the pen are both changed: an
        // ordinary width of 1.5 becomes 3.
        style.penWidth *= kStrokeScale;
        style.pen.SetWidth(style.penWidth);
        if (ShowsShapeHandles(m_state)) {
            const auto handles = RectangleHandlePositions(screen[0], screen[1]);
            DrawHandles(canvas, style, {handles.begin(), handles.end()});
        }
        const graphics::RectF box = NormalisedBox(screen[0], screen[1]);
        canvas.DrawRectangle(style.pen, box);
        DrawLabel(canvas, style, kLabel, {box.x, box.y});
    });
}

void CAnnotationAutoWLROI::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.size() < 2) {
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        // The same factor as in Draw; without it the region taken out would be narrower than the
        // drawn outline.
        const double width = kStrokeScale * UpdatePenWidth(image, *this);
        if (ShowsShapeHandles(m_state)) {
            ExcludeHandleSquares(region, RectangleHandlePositions(screen[0], screen[1]), width);
        }
        graphics::Path outline;
        outline.AddRectangle(NormalisedBox(screen[0], screen[1]));
        ExcludeWidenedPath(region, outline, width);
    });
}

} // namespace mervok::tarn::annotation
