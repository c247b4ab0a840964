/*
 * Marks each complete triple of points with a cross. Clicks and pointer moves build m_points in
 * image pixels, Escape trims them to whole triples, and Draw derives the crosses afresh each time,
 * so none are stored.
 */
#include "annotation/chiro/lines/AnnotationChiroSpinousMidpoint.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cstdint>
#include <limits>

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kTriple = 3;

} // namespace

bool CAnnotationChiroSpinousMidpoint::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    // The largest size_t as the limit means no point count ends the creation; Escape does.
    return PlaceChainedClick(*this, image, screenPoint, std::numeric_limits<std::size_t>::max());
}

bool CAnnotationChiroSpinousMidpoint::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key != kKeyEscape || m_state != kStateCreating) {
        return false;
    }
    // Integer division rounds down, so 7 points become 6 and 2 become none. The moving point
    // counts too.
    m_points.resize(m_points.size() / kTriple * kTriple);
    SetState(kStateDragging);
    return true;
}

bool CAnnotationChiroSpinousMidpoint::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

void CAnnotationChiroSpinousMidpoint::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        // Written as i + 2 because size() - 2 would wrap round with fewer than two points.
        for (std::size_t i = 0; i + 2 < m_points.size(); i += kTriple) {
            // For (0,0), (8,0), (4,10) the first midpoint is (4,0) and the cross lands at (4,5).
            POINT m = Midpoint(Midpoint(m_points[i], m_points[i + 1]), m_points[i + 2]);
            if (image.ImageToScreen(m)) {
                DrawCrossMark(canvas, style.pen, ToPointF(m), 2.0 * style.penWidth);
            }
        }
    });
}

void CAnnotationChiroSpinousMidpoint::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

} // namespace mervok::tarn::annotation
