/*
 * Turns an annotation's colour, text mode and state into one drawing style, and draws handles,
 * crosses and labels with it. A tool builds the style once per draw and passes it to the helpers,
 * which take screen coordinates and size handles from its pen width.
 */
#include "annotation/framework/ToolDrawing.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"

namespace mervok::tarn::annotation {

graphics::Font MakeLabelFont(CTarnImage& image, const CTarnAnnotation& annotation)
{
    // The mode selects both the font's size and its unit, so the two calls must be given the same
    // one.
    const int mode = annotation.GetTextMode();
    return graphics::Font(kLabelFontFamily, GetFontSize(image, mode, annotation.IsSelected()),
                          graphics::FontStyle::Bold, GetFontUnit(mode));
}

DrawingStyle MakeDrawingStyle(CTarnImage& image, const CTarnAnnotation& annotation)
{
    const graphics::Color color(annotation.GetColor(false));
    const double width = GetPenWidth(image, annotation.GetTextMode());
    graphics::Pen pen(color, width);
    // Only the outline pen is dashed during a drag; the brush for handles and labels stays solid.
    if (annotation.GetState() == CTarnAnnotation::kStateDragging) {
        pen.SetDashStyle(graphics::DashStyle::Dash);
    }
    return DrawingStyle{width, pen, graphics::Brush::Solid(color), MakeLabelFont(image, annotation)};
}

graphics::RectF HandleSquare(graphics::PointF centre, double penWidth)
{
    // The pen width is half the side: width 2 at (10, 10) covers 8 to 12 on both axes.
    return graphics::RectF(centre.x - penWidth, centre.y - penWidth, 2.0 * penWidth, 2.0 * penWidth);
}

void DrawHandles(graphics::Canvas& canvas, const DrawingStyle& style, const std::vector<POINT>& screenPoints)
{
    for (const POINT& p : screenPoints) {
        canvas.FillRectangle(style.brush, HandleSquare(ToPointF(p), style.penWidth));
    }
}

void DrawHandleCircles(graphics::Canvas& canvas, const DrawingStyle& style, const std::vector<POINT>& screenPoints)
{
    for (const POINT& p : screenPoints) {
        // Doubling the width passed in doubles the box, so a pen of 2 gives a circle 8 across.
        canvas.FillEllipse(style.brush, HandleSquare(ToPointF(p), 2.0 * style.penWidth));
    }
}

bool ShowsHandles(int state)
{
    return state == CTarnAnnotation::kStateCreating || state == CTarnAnnotation::kStateDragging ||
           state == CTarnAnnotation::kStateHover;
}

void DrawCrossMark(graphics::Canvas& canvas, const graphics::Pen& pen, graphics::PointF c, double r)
{
    canvas.DrawLine(pen, {c.x - r, c.y - r}, {c.x + r, c.y + r});
    canvas.DrawLine(pen, {c.x + r, c.y - r}, {c.x - r, c.y + r});
}

void DrawLabel(graphics::Canvas& canvas, const DrawingStyle& style, std::string_view text, graphics::PointF point)
{
    DrawShadowText(canvas, style.font, style.brush, text, point);
}

} // namespace mervok::tarn::annotation
