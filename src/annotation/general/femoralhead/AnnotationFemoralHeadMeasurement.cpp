/*
 * Measures the angle between two arms from point 0, and a circle around the same point whose
 * radius reaches to point 3. Four clicks build the figure, each but the last leaving a new point
 * under the pointer. Drawing shows the arms, then the circle, then a label with the computed
 * values; it adds point 4 as the label's position when that is missing and records the label's
 * rectangle for hit testing.
 */
#include "annotation/general/femoralhead/AnnotationFemoralHeadMeasurement.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <numbers>

namespace mervok::tarn::annotation {

void CAnnotationFemoralHeadMeasurement::SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint)
{
    if (index != 4) {
        CTarnAnnotation::SetScreenPoint(image, index, screenPoint);
        return;
    }
    // The label's point moves by the pointer's step since the last drag point, so it does not jump
    // to the pointer; a failed conversion changes neither.
    POINT p = screenPoint;
    if (!image.ScreenToImage(p)) {
        return;
    }
    MovePoint(4, ClampToInt(std::int64_t(p.x) - m_lastDragPoint.x), ClampToInt(std::int64_t(p.y) - m_lastDragPoint.y));
    m_lastDragPoint = p;
}

int CAnnotationFemoralHeadMeasurement::HitTest(CTarnImage& image, POINT screenPoint)
{
    if (const int code = CTarnAnnotation::HitTest(image, screenPoint); code != 0) {
        return code;
    }
    std::vector<POINT> s;
    if (!ScreenPoints(image, s)) {
        return 0;
    }
    for (std::size_t end = 1; end <= 2 && end < s.size(); ++end) {
        if (DistanceToSegment(screenPoint, s[0], s[end]) < kHandleHitDistance) {
            return kHitArm;
        }
    }
    return PtInRect(m_label.current, screenPoint) ? kHitLabel : 0;
}

bool CAnnotationFemoralHeadMeasurement::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    // The first three clicks take the count from 0 to 2, 2 to 3 and 3 to 4; the fourth fixes point
    // 3 and ends creation.
    const std::size_t n = m_points.size();
    if (n == 1) {
        return true;
    }
    if (n >= 4) {
        // Index 3 and not the last one, because a draw during creation may already have added the
        // label's point 4.
        SetScreenPoint(image, 3, screenPoint);
        SetState(kStateIdle);
        return true;
    }
    if (n > 0) {
        SetScreenPoint(image, n - 1, screenPoint);
    } else {
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
    }
    AddScreenPoint(image, screenPoint.x, screenPoint.y);
    return false;
}

bool CAnnotationFemoralHeadMeasurement::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint, 3) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

double CAnnotationFemoralHeadMeasurement::GetValue(CTarnImage&)
{
    if (m_points.size() < 3) {
        return 0.0;
    }
    const CVector3 arm1 = VectorBetween(m_points[1], m_points[0]);
    const CVector3 arm2 = VectorBetween(m_points[2], m_points[0]);
    // Three points give the plain angle between the arms; from four on, the direction to point 3
    // goes into it as well.
    if (m_points.size() < 4) {
        return AngleBetweenVectors(arm1, arm2);
    }
    return AngleBetweenVectors(arm1, arm2, VectorBetween(m_points[3], m_points[0]));
}

std::string CAnnotationFemoralHeadMeasurement::LabelText(CTarnImage& image)
{
    const ToolSpacing spacing = ReadToolSpacing(image);
    // Needs four points, which Draw has checked. A radius of 10 gives a length of 62.83, the
    // circumference, and an area of 314.16.
    const double r = DistanceScaled(m_points[0], m_points[3], spacing.x, spacing.y);
    const char* unit = LengthUnit(spacing);
    return FormatText("Angle: %.1f\u00B0\nRadius: %.2f%s\nLength: %.2f%s\nArea: %.2f%s\u00B2", GetValue(image), r, unit,
                      (r + r) * std::numbers::pi, unit, r * r * std::numbers::pi, unit);
}

graphics::PointF CAnnotationFemoralHeadMeasurement::PlaceLabel(CTarnImage& image, const std::vector<POINT>& screen,
                                                               graphics::SizeF size)
{
    if (screen.size() > 4) {
        return ToPointF(screen[4]);
    }
    graphics::PointF p = ToPointF(screen[1]);
    CVector3 d = VectorBetween(m_points[1], m_points[0]);
    d.Normalize();
    // Past the end of the first arm, turned to the left of or above the end when the arm points that way.
    if (d.x < 0.0) {
        // An arm direction of (-0.6, 0.8) and text 100 wide move the label 60 to the left and
        // leave y at the arm's end.
        p.x += d.x * size.width;
    }
    if (d.y < 0.0) {
        p.y += d.y * size.height;
    }
    std::optional<POINT> anchor = ToPOINT(p);
    // Once stored, the point is what later draws return at the top; if either conversion fails,
    // this draw still gets its position and the next computes it anew.
    if (anchor && image.ScreenToImage(*anchor)) {
        AddPoint(*anchor);
    }
    return p;
}

void CAnnotationFemoralHeadMeasurement::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() < 2) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(s[1]));
        if (s.size() >= 3) {
            canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(s[2]));
        }
        if (s.size() < 4) {
            return;
        }
        // This radius is in screen pixels and serves the drawing; the label's radius comes from
        // the image points.
        const double radius = Distance(s[0], s[3]);
        const std::optional<std::int32_t> left = TruncToInt(s[0].x - radius), top = TruncToInt(s[0].y - radius),
                                          right = TruncToInt(s[0].x + radius), bottom = TruncToInt(s[0].y + radius);
        // Edges outside the 32-bit range leave out the circle, while the label is still attempted.
        if (left && top && right && bottom) {
            graphics::Pen dashed = style.pen;
            dashed.SetDashStyle(graphics::DashStyle::Dash);
            canvas.DrawEllipse(dashed, graphics::RectF(*left, *top, double(*right) - *left, double(*bottom) - *top));
        }

        const std::string text = LabelText(image);
        const graphics::SizeF size = canvas.MeasureString(text, style.font);
        const graphics::PointF p = PlaceLabel(image, s, size);
        DrawLabel(canvas, style, text, p);
        const std::optional<POINT> corner = ToPOINT(p);
        const std::optional<std::int32_t> width = TruncToInt(size.width + 2.5), height = TruncToInt(size.height + 2.5);
        if (!corner || !width || !height) {
            return;
        }
        // A corner at (100, 100) and text of 80 by 50 give the rectangle 98, 98, 182, 152.
        m_label.current = {AddClamped(corner->x, -2), AddClamped(corner->y, -2), AddClamped(corner->x, *width),
                           AddClamped(corner->y, *height)};
        if (m_state != kStateIdle && m_state != kStateCreating) {
            canvas.DrawRectangle(style.pen, m_label.current.ToRectF());
        }
    });
}

void CAnnotationFemoralHeadMeasurement::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

int CAnnotationFemoralHeadMeasurement::FromXML(xmlcc::ElementPtr element)
{
    if (CTarnAnnotation::FromXML(std::move(element)) == 0) {
        return 0;
    }
    // Five points include a stored label position; with four, drawing adds it.
    return m_points.size() == 4 || m_points.size() == 5 ? 1 : 0;
}

} // namespace mervok::tarn::annotation
