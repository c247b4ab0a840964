/*
 * Takes six clicked points and draws them as three segments, then repeats the lengths of the first
 * two beside the third. Clicks and pointer moves go to shared creation helpers while the
 * annotation is being created and to the base class otherwise. Drawing works on the converted
 * copies of m_points that DrawInToolFrame passes to its callback, and shows a segment as soon as
 * both its ends exist.
 */
#include "annotation/general/vetvhs/AnnotationVetVHS.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

// The perpendicular of the given length standing at the point units along the reference from p4: from the
// exact point to its rounded pixel moved by the length to the left of the reference's direction.
void DrawPerpendicular(graphics::Canvas& canvas, const graphics::Pen& pen, POINT p4, const CVector3& d,
                       const CVector3& n, double units, double length)
{
    const Point2D at{p4.x + units * d.x, p4.y + units * d.y};
    // The line starts at the exact point but its end is measured from the rounded one, so it may
    // lean slightly. A point that rounds to no pixel draws nothing.
    if (const std::optional<POINT> rounded = RoundPoint(at)) {
        canvas.DrawLine(pen, ToPointF(at), {rounded->x - length * n.x, rounded->y - length * n.y});
    }
}

} // namespace

int CAnnotationVetVHS::HitTest(CTarnImage& image, POINT screenPoint)
{
    return CTarnAnnotation::HitTest(image, screenPoint);
}

bool CAnnotationVetVHS::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    return PlaceChainedClick(*this, image, screenPoint, kPointCount);
}

bool CAnnotationVetVHS::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

void CAnnotationVetVHS::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        if (ShowsHandles(m_state)) {
            DrawHandles(canvas, style, s);
        }
        // end takes 1, 3 and 5, the second point of each pair; with three points placed only 0-1
        // is drawn.
        for (std::size_t end = 1; end < s.size() && end < kPointCount; end += 2) {
            canvas.DrawLine(style.pen, ToPointF(s[end - 1]), ToPointF(s[end]));
        }
        if (s.size() < kPointCount) {
            return;
        }
        const double a = Distance(s[0], s[1]), b = Distance(s[2], s[3]);
        const CVector3 v = VectorBetween(s[5], s[4]);
        // Taken from v before the copies are normalised: a reference 70 long gives a unit of 10,
        // so the perpendiculars stand 30 and 40 from s[4].
        const double unit = v.Length() / kReferenceUnits;
        CVector3 d = v, n = v.PerpendicularXY();
        d.Normalize();
        n.Normalize();
        DrawPerpendicular(canvas, style.pen, s[4], d, n, 3.0 * unit, a);
        DrawPerpendicular(canvas, style.pen, s[4], d, n, 4.0 * unit, b);
    });
}

void CAnnotationVetVHS::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

} // namespace mervok::tarn::annotation
