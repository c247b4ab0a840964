/*
 * Formats angles as text and draws their labels and dashed arcs.
 */
#include "annotation/general/angle/AngleDrawing.h"

#include "annotation/framework/NumberText.h"

namespace mervok::tarn::annotation {

std::string DegreesText(double degrees)
{
    return FormatText("%.1f\xC2\xB0", degrees);
}

void DrawDegreesLabel(graphics::Canvas& canvas, const DrawingStyle& style, double degrees, graphics::PointF point,
                      LabelSizeState& size)
{
    const std::string text = DegreesText(degrees);
    // The size is measured with the same text and font that are drawn, so it matches the label on
    // screen.
    size.current = canvas.MeasureString(text, style.font);
    DrawLabel(canvas, style, text, point);
}

void DrawDashedArc(graphics::Canvas& canvas, const graphics::Pen& pen, const graphics::RectF& box, double start,
                   double sweep)
{
    // The negated comparisons also reject NaN, which a test for width <= 0.0 would let through.
    if (!(box.width > 0.0) || !(box.height > 0.0)) {
        return; // a label point on the vertex leaves no circle to draw on
    }
    graphics::Pen dashed = pen;
    dashed.SetDashStyle(graphics::DashStyle::Dash);
    canvas.DrawArc(dashed, box, start, sweep);
}

} // namespace mervok::tarn::annotation
