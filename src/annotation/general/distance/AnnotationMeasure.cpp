/*
 * Keeps a measured segment in points 0 and 1 and its label's position in point 2, all in image
 * coordinates. Clicks and pointer moves place the end point during creation and go to the base
 * class afterwards. Drawing works out the length text, appends point 2 when it is missing, and
 * records the label's screen rectangle, which hit testing and the update region then read. Both
 * therefore see the label where the last draw put it.
 */
#include "annotation/general/distance/AnnotationMeasure.h"

#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/InputState.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/general/distance/LengthText.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>
#include <cstdlib>

namespace mervok::tarn::annotation {

namespace {
constexpr std::size_t kEnd = 1;
constexpr std::size_t kAnchor = 2;
constexpr double kTickHalfLength = 8.0; // pen widths
} // namespace

void CAnnotationMeasure::SaveState()
{
    m_label.Save();
}
void CAnnotationMeasure::RestoreState()
{
    m_label.Restore();
}

void CAnnotationMeasure::SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint)
{
    if (index != kEnd && index != kAnchor) {
        CTarnAnnotation::SetScreenPoint(image, index, screenPoint);
        return;
    }
    POINT p = screenPoint;
    if (!image.ScreenToImage(p)) {
        return;
    }
    // The anchor is shifted by the end point's own movement, which must happen before the old end
    // is overwritten. An end moving from (100, 50) to (110, 40) takes an anchor at (120, 60) to
    // (130, 50). The sums are done in 64 bits and clamped, so extreme coordinates cannot overflow.
    if (index == kEnd) {
        if (m_points.size() > kAnchor && m_points.size() > kEnd) {
            const POINT oldEnd = m_points[kEnd];
            m_points[kAnchor] = {ClampToInt(std::int64_t(p.x) + m_points[kAnchor].x - oldEnd.x),
                                 ClampToInt(std::int64_t(p.y) + m_points[kAnchor].y - oldEnd.y)};
        }
        SetPoint(kEnd, p);
        return;
    }
    if (m_points.size() > kAnchor) {
        MovePoint(kAnchor, ClampToInt(std::int64_t(p.x) - m_lastDragPoint.x),
                  ClampToInt(std::int64_t(p.y) - m_lastDragPoint.y));
    }
    // Stored after the move so that the next call measures from here; a pointer going from (40,
    // 40) to (45, 38) moves the anchor by (5, -2).
    m_lastDragPoint = p;
}

int CAnnotationMeasure::HitTest(CTarnImage& image, POINT screenPoint)
{
    if (const int code = CTarnAnnotation::HitTest(image, screenPoint); code != 0) {
        return code;
    }
    std::vector<POINT> screen;
    // The segment is tested before the label, so a point near the segment counts as the segment
    // even inside the label rectangle.
    if (ScreenPoints(image, screen) && screen.size() > kEnd &&
        std::fabs(DistanceToSegment(screenPoint, screen[0], screen[kEnd])) < kHandleHitDistance) {
        return kHitSegment;
    }
    return m_label.current.Contains(screenPoint) ? kHitLabel : 0;
}

bool CAnnotationMeasure::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (m_points.empty()) {
        // The start point and a provisional end point that follows the pointer until the second click.
        StartFigureAtClick(*this, image, screenPoint);
        return false;
    }
    if (m_points.size() > kEnd) {
        PlaceEndPoint(image, screenPoint);
        SetState(kStateIdle);
    }
    return true;
}

bool CAnnotationMeasure::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnMouseMove(image, screenPoint);
    }
    if (m_points.size() > kEnd) {
        PlaceEndPoint(image, screenPoint);
    }
    return true;
}

void CAnnotationMeasure::PlaceEndPoint(CTarnImage& image, POINT screenPoint)
{
    if (!IsLeftControlDown()) {
        SetScreenPoint(image, kEnd, screenPoint);
        return;
    }
    POINT p = screenPoint;
    if (!image.ScreenToImage(p)) {
        return;
    }
    const POINT start = m_points[0];
    // The larger movement from the start wins, compared in image coordinates, and a tie goes to
    // vertical. From (100, 100), a pointer at (130, 110) gives the end point (130, 100).
    const bool horizontal = std::llabs(std::int64_t(p.x) - start.x) > std::llabs(std::int64_t(p.y) - start.y);
    SetPoint(kEnd, horizontal ? POINT{p.x, start.y} : POINT{start.x, p.y});
}

std::optional<POINT> CAnnotationMeasure::LabelAnchor(CTarnImage& image, const std::vector<POINT>& screen,
                                                     graphics::SizeF text)
{
    if (screen.size() > kAnchor) {
        return screen[kAnchor];
    }
    // Beside the end point, before it rather than over the segment when the segment points left or up.
    // Equal points give no direction and leave the label at the end point.
    CVector3 u = VectorBetween(m_points[kEnd], m_points[0]);
    u.Normalize();
    double x = screen[kEnd].x;
    double y = screen[kEnd].y;
    // With u at (-1, 0), text 60 pixels wide and the end at x 200, the label starts at 140 and
    // finishes at the end point.
    if (u.x < 0.0) {
        x += u.x * text.width;
    }
    if (u.y < 0.0) {
        y += u.y * text.height;
    }
    const std::optional<POINT> anchor = PointOf(TruncToInt(x), TruncToInt(y));
    if (!anchor) {
        return std::nullopt;
    }
    POINT stored = *anchor;
    // The anchor is stored in image coordinates, so later draws take the branch at the top. If the
    // conversion fails, nothing is stored and the next draw works the place out again.
    if (image.ScreenToImage(stored)) {
        AddPoint(stored);
    }
    return anchor;
}

void CAnnotationMeasure::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() <= kEnd) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        DrawingStyle style = MakeDrawingStyle(image, *this);
        const AnnotationDisplaySettings& settings = DisplaySettings();
        // With the setting on, a figure being created shows its handles alone and gets no anchor
        // yet; with it off, segment and label are drawn during creation too.
        const bool drawWhileCreating = m_state == kStateCreating && settings.drawWhileCreating;
        if (m_state == kStateDragging || m_state == kStateHover || drawWhileCreating) {
            DrawHandles(canvas, style, screen);
        }
        if (drawWhileCreating) {
            return;
        }
        const POINT a = screen[0];
        const POINT b = screen[kEnd];
        if (settings.endTicks) {
            // The normal is the segment's direction turned by a right angle. From (0, 0) to (30,
            // 40) it is (-0.8, 0.6), and a pen width of 2 puts the tick's ends 12.8 across and 9.6
            // up or down from the point.
            CVector3 n(-(double(b.y) - a.y), double(b.x) - a.x, 0.0);
            n.Normalize();
            const double r = kTickHalfLength * style.penWidth;
            for (const POINT end : {a, b}) {
                canvas.DrawLine(style.pen, {end.x + r * n.x, end.y + r * n.y}, {end.x - r * n.x, end.y - r * n.y});
            }
        }
        canvas.DrawLine(style.pen, ToPointF(a), ToPointF(b));

        const std::string text = LengthText(image, m_points[0], m_points[kEnd]);
        const graphics::SizeF size = canvas.MeasureString(text, style.font);
        const std::optional<POINT> placed = LabelAnchor(image, screen, size);
        const std::optional<std::int32_t> right =
            placed ? TruncToInt(placed->x + std::trunc(size.width + 2.5)) : std::nullopt;
        const std::optional<std::int32_t> bottom =
            placed ? TruncToInt(placed->y + std::trunc(size.height + 2.5)) : std::nullopt;
        if (!placed || !right || !bottom) {
            return;
        }
        const POINT anchor = *placed;
        canvas.FillRectangle(style.brush, HandleSquare(ToPointF(anchor), style.penWidth));
        // An anchor at (100, 100) and text of 50.2 by 14.1 give the rectangle 98, 98, 152, 116.
        if (const std::optional<RECT> box =
                RectOfEdges(anchor.x - 2.0, anchor.y - 2.0, anchor.x + std::trunc(size.width + 2.5),
                            anchor.y + std::trunc(size.height + 2.5))) {
            m_label.current = *box;
        }
        DrawLabel(canvas, style, text, ToPointF(anchor));
        if (m_state != kStateIdle && m_state != kStateCreating) {
            canvas.DrawRectangle(style.pen, m_label.current.ToRectF());
        }
        // Set last, because the same pen has just drawn the solid segment, ticks and label frame.
        style.pen.SetDashPattern({2.0, 4.0});
        canvas.DrawLine(style.pen, ToPointF(Centroid({a, b})), ToPointF(anchor));
    });
}

void CAnnotationMeasure::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.size() <= kEnd) {
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        const double w = GetPenWidth(image, m_textMode) + 2.0;
        // Areas taken out of the region are the ones redrawn. The margin grows with the pen: a
        // width of 1 gives w 3 and a margin of 240 with end ticks or 60 without.
        const double t = (DisplaySettings().endTicks ? 80.0 : 20.0) * w;
        if (m_state == kStateDragging || m_state == kStateHover) {
            for (const POINT p : screen) {
                ExcludeSquare(region, ToPointF(p), 2.5 * w);
            }
        }
        const auto [low, high] = BoundingBox({screen[0], screen[kEnd]});
        const double grow = std::trunc(t);
        region.Exclude(graphics::RectF::FromLTRB(low.x - grow, low.y - grow, high.x + grow, high.y + grow));
        const bool hasAnchor = screen.size() > kAnchor;
        ExcludeSquare(region, ToPointF(hasAnchor ? screen[kAnchor] : screen[kEnd]), 200.0);
        // This is the rectangle of the last draw, so the label's previous place is redrawn as well
        // as the surroundings of its anchor.
        const RECT& label = m_label.current;
        const double labelGrow = std::trunc(t + 5.0);
        region.Exclude(graphics::RectF::FromLTRB(label.left - labelGrow, label.top - labelGrow, label.right + labelGrow,
                                                 label.bottom + labelGrow));
        if (hasAnchor) {
            ExcludeWidenedLine(region, w, ToPointF(Centroid({screen[0], screen[kEnd]})), ToPointF(screen[kAnchor]));
        }
    });
}

} // namespace mervok::tarn::annotation
