/*
 * Draws a long line through two landmarks, working on their screen positions. Creation runs
 * through the shared chained-click and pointer-following helpers; once it is over, clicks go to
 * the base class.
 */
#include "annotation/chiro/guides/AnnotationChiroExtendedLine.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/shapes/SegmentBodies.h"

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kPoints = 2;
constexpr double kReach = 2000.0; // unit steps beyond the first landmark

} // namespace

int CAnnotationChiroExtendedLine::HitTest(CTarnImage& image, POINT screenPoint)
{
    return SegmentHitTest(*this, image, screenPoint);
}

bool CAnnotationChiroExtendedLine::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    return PlaceChainedClick(*this, image, screenPoint, kPoints, ExtraClick::GivesUp);
}

bool CAnnotationChiroExtendedLine::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    // The base class sees a move only when the creation helper has not used it.
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

void CAnnotationChiroExtendedLine::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        if (s.size() < 2) {
            return;
        }
        // Normalising makes the reach independent of how far apart the landmarks are. Landmarks
        // (100,100) and (103,104) give (0.6,0.8), so 2000 steps end at (1300,1700) and
        // (-1100,-1500) on the screen.
        CVector3 along = VectorBetween(s[0], s[1]);
        along.Normalize();
        graphics::PointF start, end;
        ExtendAlongVector(along, s[0], kReach, start, end);
        canvas.DrawLine(style.pen, start, end);
    });
}

void CAnnotationChiroExtendedLine::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    // Nothing is left of the region, since the line can run far past its landmarks.
    region.MakeEmpty();
}

} // namespace mervok::tarn::annotation
