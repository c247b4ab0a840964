/*
 * Prints the horizontal offset of the second point from a vertical through the first. The shared
 * creation helpers place the two points, and Draw hands the finished pair to OffsetText, which
 * measures in image points while the lines and label are placed in screen points. Nothing measured
 * is stored, so each drawing computes the offset afresh.
 */
#include "annotation/chiro/plumb/AnnotationChiroWeightLine.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/distance/LengthText.h"

#include <optional>

namespace mervok::tarn::annotation {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// How far the plumb line runs past the height of the measured point, and the label below it (screen pixels).
constexpr int kPlumbOverrun = 100;
constexpr int kLabelDrop = 15;

} // namespace

bool CAnnotationChiroWeightLine::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PlaceChainedClick(*this, image, screenPoint, 2);
}

bool CAnnotationChiroWeightLine::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnMouseMove(image, screenPoint);
    }
    FollowPointerWhileCreating(*this, image, screenPoint, 2);
    return true;
}

// Needs two points, which Draw checks before calling. The foot takes x from point 0 and y from
// point 1, so a difference in height never enters the offset.
std::string CAnnotationChiroWeightLine::OffsetText(CTarnImage& image) const
{
    const POINT foot{m_points[0].x, m_points[1].y};
    double d = 0.0;
    if (!image.GetDistance(m_points[1], foot, d)) {
        return LengthText(d, false, 1);
    }
    // Adding 0.05 inch before truncating rounds to the nearest tenth: 32 mm is 1.2598 inches,
    // becomes 1.3098, then 13.098, and prints as 13. Without a whole number the label keeps just
    // its first row.
    const std::optional<int> tenthsOfAnInch = TruncToInt((d / kMillimetresPerInch + 0.05) * 10.0);
    if (!tenthsOfAnInch) {
        return LengthText(d, true, 1);
    }
    return LengthText(d, true, 1) + FormatText("\n%d#s", *tenthsOfAnInch);
}

void CAnnotationChiroWeightLine::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        if (s.size() != 2) {
            return;
        }
        // An idle tool loses its plumb line but keeps the label.
        if (m_state != kStateIdle) {
            canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(POINT{s[0].x, AddClamped(s[1].y, kPlumbOverrun)}));
        }
        DrawLabel(canvas, style, OffsetText(image), ToPointF(POINT{s[1].x, AddClamped(s[1].y, kLabelDrop)}));
    });
}

void CAnnotationChiroWeightLine::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

} // namespace mervok::tarn::annotation
