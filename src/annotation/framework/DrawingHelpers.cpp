/*
 * Sizes pens and fonts for an image and draws the texts, arrow heads and extended lines of
 * annotations. The two size functions take a shortcut when printing, where only the scale factors
 * of DisplaySettings count; otherwise they start from the image's spacing and let an output scale,
 * if there is one, override that. The segment functions only compute end points, leaving the
 * drawing to DrawExtendedLine or the caller.
 */
#include "annotation/framework/DrawingHelpers.h"

#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"

#include <algorithm>
#include <cmath>

namespace mervok::tarn::annotation {

float GetPenWidth(CTarnImage& image, int)
{
    const AnnotationDisplaySettings& s = DisplaySettings();
    if (s.print) {
        return static_cast<float>(s.globalScale * s.penScale);
    }
    const ToolSpacing screen = ReadScreenSpacing(image);
    if (!screen.known) {
        return 2.0f;
    }
    // A finer screen spacing gives a wider pen: 0.25 gives 4, while 0.1 gives 10, which the clamp
    // cuts to 5.
    double w = 1.0 / screen.x;
    double o1, o2, o3, o4;
    if (image.GetOutputScale(o1, o2, o3, o4)) {
        // Replaces the width taken from the spacing. At unit scales the clamp makes this 5; a
        // globalScale of 0.25 makes it 4.
        w = 16.0;
    }
    return static_cast<float>(std::clamp(w * s.globalScale * s.penScale, 1.0, 5.0));
}

float GetFontSize(CTarnImage& image, int textMode, bool selected)
{
    const AnnotationDisplaySettings& s = DisplaySettings();
    if (s.print) {
        return static_cast<float>(s.globalScale * s.fontScale);
    }
    int width = 0, rows = 0, bits = 0;
    image.GetImageSize(width, rows, bits);
    // An image without a spacing is sized as one of 1 mm per pixel.
    const ToolSpacing screen = ReadScreenSpacing(image);
    const double spacingY = screen.known ? ReadToolSpacing(image).y : 1.0;
    double screenY = screen.y;
    // A screen spacing of exactly 1.0 counts as 0.5, which doubles the size computed below.
    if (screenY == 1.0) {
        screenY = 0.5;
    }
    // The row count is divided in whole numbers: 2048 rows give 8, and fewer than 250 give 0, so
    // that the minimum of 6 takes over. With screenY 0.25 and spacingY 0.5, the 8 becomes 16.
    double d = (rows / 250) / (screenY / spacingY);
    d = std::max(d, 6.0);
    if (selected) {
        d *= 1.3;
    }
    if (textMode >= 0) {
        d *= 1.3;
    }
    double o1, o2, o3, o4;
    if (image.GetOutputScale(o1, o2, o3, o4) && o1 != 0.0 && o3 != 0.0) {
        // Discards the size so far, including the enlargement for selection and text mode. An o1
        // of 0.5 and an o3 of 2 give 8.
        d = 2.0 / (o1 / o3);
    }
    return static_cast<float>(std::max(d * s.globalScale * s.fontScale, 6.0));
}

graphics::FontUnit GetFontUnit(int textMode)
{
    return textMode == 1 ? graphics::FontUnit::Pixel : graphics::FontUnit::Point;
}

void DrawShadowText(graphics::Canvas& canvas, const graphics::Font& font, const graphics::Brush& brush,
                    std::string_view text, graphics::PointF point)
{
    canvas.DrawString(text, font, graphics::Brush::Solid(graphics::Colors::Black), point + graphics::PointF(1, 1));
    canvas.DrawString(text, font, brush, point);
}

void DrawCenteredShadowText(graphics::Canvas& canvas, const graphics::Font& font, const graphics::Brush& brush,
                            std::string_view text, graphics::PointF point)
{
    const graphics::StringFormat centred{graphics::StringAlignment::Center, graphics::StringAlignment::Center};
    // The box only serves to centre the text on the point, so it is made far larger than a label
    // needs; for (200, 100) it starts at (-300, -400).
    const graphics::RectF box(point.x - 500.0, point.y - 500.0, 1000.0, 1000.0);
    const graphics::RectF shadow(box.x + 1.0, box.y + 1.0, box.width, box.height);
    canvas.DrawString(text, font, graphics::Brush::Solid(graphics::Colors::Black), shadow, centred);
    canvas.DrawString(text, font, brush, box, centred);
}

void DrawRotatedText(graphics::Canvas& canvas, const graphics::Font& font, const graphics::Brush& brush,
                     std::string_view text, double degrees, int x, int y)
{
    const graphics::Matrix saved = canvas.GetTransform();
    canvas.TranslateTransform(x, y);
    canvas.RotateTransform(degrees);
    // Moving the origin back lets the text be drawn at its own x and y while the rotation pivots
    // on that point.
    canvas.TranslateTransform(-x, -y);
    canvas.DrawString(text, font, brush, graphics::PointF(x, y));
    canvas.SetTransform(saved);
}

void DrawArrowHead(graphics::Canvas& canvas, const graphics::Brush& brush, double size, POINT tip,
                   const CVector3& direction)
{
    const double length = std::hypot(direction.x, direction.y);
    // Written as a negation so that a NaN length is rejected along with zero, before anything is
    // divided by it.
    if (!(length > 0.0) || !std::isfinite(length)) {
        return;
    }
    // The direction runs from the tip to the base of the head. With size 14, tip (100, 100) and
    // direction (1, 0), g is 10, the base centre is (110, 100) and the corners are (110, 95) and
    // (110, 105).
    const double g = size / 1.4;
    const std::optional<std::int32_t> bx = TruncToInt(tip.x + g * direction.x / length);
    const std::optional<std::int32_t> by = TruncToInt(tip.y + g * direction.y / length);
    if (!bx || !by) {
        return;
    }
    const double h = g / (2.0 * length);
    const std::optional<std::int32_t> corner[] = {TruncToInt(*bx + h * direction.y), TruncToInt(*by - h * direction.x),
                                                  TruncToInt(*bx - h * direction.y), TruncToInt(*by + h * direction.x)};
    if (!corner[0] || !corner[1] || !corner[2] || !corner[3]) {
        return;
    }
    const graphics::PointF corners[] = {
        {double(tip.x), double(tip.y)},
        {double(*corner[0]), double(*corner[1])},
        {double(*corner[2]), double(*corner[3])},
        {double(tip.x), double(tip.y)},
    };
    canvas.FillPolygon(brush, corners, graphics::FillMode::Alternate);
}

void ExtendSegment(POINT a, POINT b, double t, graphics::PointF& start, graphics::PointF& end)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    start = {a.x - t * dx, a.y - t * dy};
    end = {a.x + (t + 1.0) * dx, a.y + (t + 1.0) * dy};
}

void DrawExtendedLine(graphics::Canvas& canvas, const graphics::Pen& pen, POINT a, POINT b, double t)
{
    graphics::PointF start, end;
    ExtendSegment(a, b, t, start, end);
    canvas.DrawLine(pen, start, end);
}

void ExtendAlongVector(const CVector3& d, POINT p, double t, graphics::PointF& start, graphics::PointF& end)
{
    start = {p.x - t * d.x, p.y - t * d.y};
    end = {p.x + (t + 1.0) * d.x, p.y + (t + 1.0) * d.y};
}

// The start lies on the side d points to, and the two ends are 2t lengths of d apart.
void SymmetricSegment(const CVector3& d, POINT p, double t, graphics::PointF& start, graphics::PointF& end)
{
    start = {p.x + t * d.x, p.y + t * d.y};
    end = {p.x - t * d.x, p.y - t * d.y};
}

void ExtendFromPoint(POINT a, POINT b, double t, graphics::PointF& start, graphics::PointF& end)
{
    CVector3 u(double(a.x) - b.x, double(a.y) - b.y, 0.0);
    // From here t counts units of distance, not segment lengths. With a (10, 0), b (0, 0) and t 5,
    // the line runs from (5, 0) to (16, 0), one unit longer beyond a than towards b.
    u.Normalize();
    ExtendAlongVector(u, a, t, start, end);
}

Rect2D RectFromCenter(Point2D centre, Point2D size)
{
    return {centre.x - size.x / 2.0, centre.y - size.y / 2.0, centre.x + size.x / 2.0, centre.y + size.y / 2.0};
}

// Points from b to a: (5, 2) and (3, 1) give (2, 1, 0).
CVector3 VectorBetween(POINT a, POINT b)
{
    return {double(a.x) - b.x, double(a.y) - b.y, 0.0};
}

} // namespace mervok::tarn::annotation
