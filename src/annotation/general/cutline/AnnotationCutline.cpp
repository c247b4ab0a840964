/*
 * Draws a dashed segment whose two ends carry the same image number, and stores that number beside
 * the base class's XML data. Creation clicks and hovering are handed to a shared helper and the
 * base class, while drawing works on the points converted to the screen. The labels are placed
 * first, because each one decides where its end of the line begins, and then the two shortened
 * ends are joined.
 */
#include "annotation/general/cutline/AnnotationCutline.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/shapes/SegmentBodies.h"
#include "common/TarnException.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// The line begins this many pixels beyond the edge of each label.
constexpr double kLabelGap = 3.0;
// The label that does not sit on its end is pulled this many text heights inward.
constexpr double kInwardHeights = 1.5;

// Draws the label of the near end and gives the near end moved to just beyond it, towards the far end.
Point2D LabelEnd(graphics::Canvas& canvas, const std::string& text, const graphics::Font& font,
                 const graphics::Brush& brush, graphics::SizeF size, Point2D nearEnd, Point2D farEnd, bool onEnd)
{
    const Point2D u = (farEnd - nearEnd).Normalized();
    // Off its end, the label's centre moves inward by 1.5 text heights: 30 pixels for text 20
    // pixels high.
    const Point2D centre = onEnd ? nearEnd : nearEnd + u * (kInwardHeights * size.height);
    const Point2D corner{centre.x - size.width / 2.0, centre.y - size.height / 2.0};
    canvas.DrawString(text, font, brush, ToPointF(corner));
    const Rect2D label{corner.x, corner.y, centre.x + size.width / 2.0, centre.y + size.height / 2.0};
    // The distance from the near end to the label's edge is what the line must skip; at 10 pixels
    // the line starts 13 pixels along u.
    const Point2D edge = nearEnd - label.ClosestEdgePoint(farEnd);
    return nearEnd + u * (std::hypot(edge.x, edge.y) + kLabelGap);
}

} // namespace

int CAnnotationCutline::HitTest(CTarnImage&, POINT)
{
    return 0;
}

bool CAnnotationCutline::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return TwoPointCreationClick(*this, image, screenPoint, [this] { SetState(kStateIdle); });
}

bool CAnnotationCutline::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return CTarnAnnotation::OnMouseMove(image, screenPoint);
}

void CAnnotationCutline::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        if (screen.size() != 2) {
            return;
        }
        const bool textMode = m_textMode >= 0;
        // The canvas's smoothing mode is kept here and put back after the line, so that text
        // mode's change does not reach whatever is drawn next.
        const graphics::SmoothingMode smoothing = canvas.GetSmoothingMode();
        if (textMode) {
            canvas.SetSmoothingMode(graphics::SmoothingMode::None);
        }
        graphics::Pen pen(graphics::Color(textMode ? kTextModeColor : kLineColor), GetPenWidth(image, m_textMode));
        pen.SetDashStyle(graphics::DashStyle::Dash);
        const graphics::Brush labelBrush =
            graphics::Brush::Solid(graphics::Color(textMode ? kTextModeColor : kLabelColor));
        const graphics::Font font = MakeLabelFont(image, *this);
        const std::string text = FormatText("%d", m_imageNumber);
        const graphics::SizeF size = canvas.MeasureString(text, font);
        // An even number has its label centred on point 0 and the one at point 1 pulled inward; an
        // odd number swaps the two.
        const bool even = m_imageNumber % 2 == 0;
        const Point2D a =
            LabelEnd(canvas, text, font, labelBrush, size, ToPoint2D(screen[0]), ToPoint2D(screen[1]), even);
        const Point2D b = LabelEnd(canvas, text, font, labelBrush, size, ToPoint2D(screen[1]), a, !even);
        canvas.DrawLine(pen, ToPointF(a), ToPointF(b));
        canvas.SetSmoothingMode(smoothing);
    });
}

void CAnnotationCutline::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

int CAnnotationCutline::ToXML(xmlcc::ElementPtr& element)
{
    // The two throws in this block end in the handler below, which logs them and turns them into
    // 0.
    try {
        if (CTarnAnnotation::ToXML(element) == 0) {
            throw Exception("unable to convert annotation to XML");
        }
        const xmlcc::ElementPtr number = AddXmlChild(element, "imgnum", "Unable to create new xml node");
        if (!number->AddAttribute("value", FormatText("%d", m_imageNumber))) {
            throw Exception("Unable to create new xml attribute");
        }
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CAnnotationCutline::FromXML(xmlcc::ElementPtr element)
{
    try {
        // The number is taken before the base part is read, so it stays changed even when the base
        // part returns 0; a null element skips it and goes on to the base.
        if (const std::optional<std::string> number = element ? XmlValueChild(*element, "imgnum") : std::nullopt) {
            m_imageNumber = ParseInt(*number);
        }
        return CTarnAnnotation::FromXML(element);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

} // namespace mervok::tarn::annotation
