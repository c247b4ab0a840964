/*
 * Compares two lengths measured from a shared vertex, point 1, to points 0 and 2. Creation goes by
 * the point count: the first click starts the figure, the next adds the third point and the last
 * makes it idle. Drawing computes the lengths from the image points and places marks and labels on
 * the screen; the label rectangles it leaves are what the update region later takes out and what
 * saving and restoring the state copies.
 */
#include "annotation/general/distance/AnnotationMeasureCompare.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/general/distance/LengthText.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kVertex = 1;
constexpr double kArrowHeadWidths = 10.0; // arrow head size in pen widths
constexpr double kOuterSquare = 40.0;

// Hundredths truncated, as the labels compare lengths; kept in floating point, since a length beyond the
// 64-bit range (or infinite) has no integer to become.
double Hundredths(double length)
{
    return std::trunc(length * 100.0);
}

} // namespace

void CAnnotationMeasureCompare::SaveState()
{
    m_savedLabels[0] = m_labels[0];
    m_savedLabels[1] = m_labels[1];
}

void CAnnotationMeasureCompare::RestoreState()
{
    m_labels[0] = m_savedLabels[0];
    m_labels[1] = m_savedLabels[1];
}

bool CAnnotationMeasureCompare::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (m_points.empty()) {
        StartFigureAtClick(*this, image, screenPoint);
        return false;
    }
    // The vertex keeps the place the last pointer move gave it; this click only adds the third
    // point, which starts under the pointer.
    if (m_points.size() == 2) {
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        return false;
    }
    SetState(kStateIdle);
    return true;
}

bool CAnnotationMeasureCompare::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnMouseMove(image, screenPoint);
    }
    if (m_points.size() >= 2) {
        FollowPointerWhileCreating(*this, image, screenPoint, 2);
    }
    return true;
}

void CAnnotationMeasureCompare::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() < 2) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const double head = kArrowHeadWidths * style.penWidth;
        // Equal points give no direction; the head is then left out.
        DrawArrowHead(canvas, style.brush, head, s[0], VectorBetween(s[0], s[kVertex]));
        canvas.FillRectangle(style.brush, HandleSquare(ToPointF(s[kVertex]), style.penWidth));
        // With two points the figure ends here: one arrow head and the vertex square, with no
        // length yet.
        if (s.size() != 3) {
            return;
        }
        DrawArrowHead(canvas, style.brush, head, s[2], VectorBetween(s[2], s[kVertex]));

        const ToolSpacing spacing = ReadToolSpacing(image);
        const bool known = spacing.known;
        const double lengths[2] = {DistanceScaled(m_points[0], m_points[kVertex], spacing.x, spacing.y),
                                   DistanceScaled(m_points[2], m_points[kVertex], spacing.x, spacing.y)};
        const POINT middles[2] = {Midpoint(s[0], s[kVertex]), Midpoint(s[kVertex], s[2])};
        // The first argument picks the length and its middle, the second the rectangle slot that
        // receives the label's bounds.
        const auto place = [&](int which, int rect) {
            const std::string text = LengthText(lengths[which], known);
            const graphics::SizeF size = canvas.MeasureString(text, style.font);
            const POINT m = middles[which];
            const double dx = double(m_points[kVertex].x) - m.x, dy = double(m_points[kVertex].y) - m.y;
            // A vertex below-right or above-left of the middle lifts the label off the segment.
            const bool lift = (dx < 0 && dy < 0) || (dx > 0 && dy > 0);
            // A lifted label ends one pen width above the middle: at y 100, a pen width of 2 and a
            // text height of 14 give a top of 84.
            const graphics::PointF at{double(m.x), lift ? m.y - (style.penWidth + size.height) : double(m.y)};
            m_labels[rect] = graphics::RectF(at.x, at.y, size.width, size.height);
            DrawLabel(canvas, style, text, at);
        };
        const double h1 = Hundredths(lengths[0]), h2 = Hundredths(lengths[1]);
        // Lengths of 12.341 and 12.344 both count as 1234 and are both labelled. At 12.34 against
        // 12.36 an idle figure labels the second alone.
        if (m_state != kStateIdle || h1 == h2) {
            place(0, 0);
            place(1, 1);
        } else {
            // A lone label uses slot 0 whichever segment it belongs to; slot 1 keeps the rectangle
            // of an earlier draw.
            place(h1 > h2 ? 0 : 1, 0);
        }
    });
}

void CAnnotationMeasureCompare::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.empty()) {
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& s) {
        const double w = GetPenWidth(image, m_textMode) + 2.0;
        ExcludeSquare(region, ToPointF(s[0]), kOuterSquare);
        if (s.size() > kVertex) {
            ExcludeSquare(region, ToPointF(s[kVertex]), 2.5 * w);
        }
        if (s.size() == 3) {
            ExcludeSquare(region, ToPointF(s[2]), kOuterSquare);
            region.Exclude(m_labels[0]);
            region.Exclude(m_labels[1]);
            // The first slot's saved rectangle is redrawn too, which covers the place that label
            // had when the state was saved.
            region.Exclude(m_savedLabels[0]);
        }
    });
}

} // namespace mervok::tarn::annotation
