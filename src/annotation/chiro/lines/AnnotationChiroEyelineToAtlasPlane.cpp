/*
 * Collects four clicked points, two for the eye line and two for the atlas line, and draws the
 * angles at which the perpendicular from the eye line's middle meets the atlas line. Drawing works
 * in stages on the screen points: handles at once, the eye line from two points, and the
 * perpendicular and angles only with all four. Nothing measured is stored, so each drawing derives
 * the angles afresh from the points.
 */
#include "annotation/chiro/lines/AnnotationChiroEyelineToAtlasPlane.h"

#include "annotation/chiro/common/HandleOnlyDrag.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cstdint>
#include <numbers>

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kPoints = 4;
// How far above its stretch of the atlas line each angle is printed, in screen pixels.
constexpr int kLabelRise = 50;

// The label of the stretch from the foot i to the end of the atlas line: 50 pixels above its middle, moved
// left by a quarter of its length.
graphics::PointF StretchLabelPoint(POINT foot, POINT end)
{
    const POINT middle = Midpoint(foot, end);
    const double length = Distance(foot, end);
    // A foot at (100, 200) and an end at (300, 200) have their middle at (200, 200) and a length
    // of 200, so the label goes to (150, 150).
    return {std::trunc(middle.x - length * 0.25), double(middle.y) - kLabelRise};
}

} // namespace

bool CAnnotationChiroEyelineToAtlasPlane::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (m_points.size() < kPoints - 1) {
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        return false;
    }
    // Reached with three points, so this click supplies the fourth and ends the creation; the true
    // returned here, unlike the false above, tells the two cases apart.
    if (m_points.size() == kPoints - 1) {
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        SetState(kStateIdle);
    }
    return true;
}

bool CAnnotationChiroEyelineToAtlasPlane::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    return DragHandleOnly(*this, image, screenPoint, kPoints);
}

void CAnnotationChiroEyelineToAtlasPlane::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandleCircles(canvas, style, s);
        if (s.size() >= 2) {
            canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(s[1]));
        }
        if (s.size() != kPoints) {
            return;
        }
        CVector3 normal = VectorBetween(s[1], s[0]).PerpendicularXY();
        normal.Normalize();
        CVector3 atlas = VectorBetween(s[3], s[2]);
        atlas.Normalize();
        const POINT middle = Midpoint(s[0], s[1]);
        DrawCrossMark(canvas, style.pen, ToPointF(middle), 2.0 * style.penWidth);
        const CVector3 crossing = IntersectRays(middle, normal, s[2], VectorBetween(s[3], s[2]));
        // Adding 0.5 before truncating rounds a positive coordinate: 119.6 becomes 120. A crossing
        // that yields no point leaves just the handles, eye line and cross mark drawn.
        const std::optional<POINT> crossingPoint = PointOf(TruncToInt(crossing.x + 0.5), TruncToInt(crossing.y + 0.5));
        if (!crossingPoint) {
            return;
        }
        const POINT foot = *crossingPoint;
        canvas.DrawLine(style.pen, ToPointF(foot), ToPointF(middle));
        canvas.DrawLine(style.pen, ToPointF(s[2]), ToPointF(s[3]));
        // A zero vector would make the dot product 0 and print 90.00 for a line without direction,
        // so the angles stop here, after the lines are drawn.
        if (normal.Length() == 0.0 || atlas.Length() == 0.0) {
            return;
        }
        // Both vectors have unit length here, so their dot product is the cosine of the angle.
        const double angle = ClampedAcos(normal.Dot(atlas)) * (180.0 / std::numbers::pi);
        DrawLabel(canvas, style, FormatText("%.2f", angle), StretchLabelPoint(foot, s[2]));
        DrawLabel(canvas, style, FormatText("%.2f", 180.0 - angle), StretchLabelPoint(foot, s[3]));
    });
}

void CAnnotationChiroEyelineToAtlasPlane::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

} // namespace mervok::tarn::annotation
