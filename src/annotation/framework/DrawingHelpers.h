// The drawing functions every annotation's Draw shares, so that all annotations of an image look alike at
// any zoom and pixel spacing: pen width and font size, shadowed, centred and rotated text, arrow heads,
// and the ends of lines that run beyond their defining points.
#pragma once

#include "annotation/geometry/Point.h"
#include "annotation/geometry/Shapes2D.h"
#include "annotation/geometry/Vector3.h"
#include "graphics/Brush.h"
#include "graphics/Canvas.h"
#include "graphics/Font.h"
#include "graphics/Pen.h"

#include <string_view>

namespace mervok::tarn::annotation {

class CTarnImage;

// The family of every annotation label.
inline constexpr const char* kLabelFontFamily = "Verdana";

// Outline width in screen pixels: screen pixels per millimetre, clamped to 1..5; 2 without a pixel
// spacing; 16 (then clamped) for an output device.
float GetPenWidth(CTarnImage& image, int textMode);
// Label size: (rows div 250) / (screen spacing y / spacing y), at least 6, x 1.3 when selected and again
// when the text mode is 0 or more; a screen spacing of exactly 1 or 0 counts as 0.5.
float GetFontSize(CTarnImage& image, int textMode, bool selected);
// Pixels in text mode 1, otherwise points.
graphics::FontUnit GetFontUnit(int textMode);

// The text in opaque black one pixel right and down, then in the brush, its top-left at the point.
void DrawShadowText(graphics::Canvas& canvas, const graphics::Font& font, const graphics::Brush& brush,
                    std::string_view text, graphics::PointF point);
// The same shadowed text centred both ways on the point.
void DrawCenteredShadowText(graphics::Canvas& canvas, const graphics::Font& font, const graphics::Brush& brush,
                            std::string_view text, graphics::PointF point);
// The text turned by the angle (degrees, clockwise) about its top-left corner at (x, y); no shadow.
void DrawRotatedText(graphics::Canvas& canvas, const graphics::Font& font, const graphics::Brush& brush,
                     std::string_view text, double degrees, int x, int y);
// A filled isosceles triangle size / 1.4 long and wide, its apex at the tip, lying along the direction
// from the tip (corners truncated to pixels). A zero direction, or a size that gives no pixel, draws nothing.
void DrawArrowHead(graphics::Canvas& canvas, const graphics::Brush& brush, double size, POINT tip,
                   const CVector3& direction);

// start = a - t (b - a), end = a + (t + 1)(b - a).
void ExtendSegment(POINT a, POINT b, double t, graphics::PointF& start, graphics::PointF& end);
void DrawExtendedLine(graphics::Canvas& canvas, const graphics::Pen& pen, POINT a, POINT b, double t);
// start = p - t d, end = p + (t + 1) d.
void ExtendAlongVector(const CVector3& d, POINT p, double t, graphics::PointF& start, graphics::PointF& end);
// start = p + t d, end = p - t d.
void SymmetricSegment(const CVector3& d, POINT p, double t, graphics::PointF& start, graphics::PointF& end);
// With u the unit vector from b to a (zero when a equals b): start = a - t u, end = a + (t + 1) u.
void ExtendFromPoint(POINT a, POINT b, double t, graphics::PointF& start, graphics::PointF& end);

// (x - w/2, y - h/2, x + w/2, y + h/2).
Rect2D RectFromCenter(Point2D centre, Point2D size);
// (a.x - b.x, a.y - b.y, 0).
CVector3 VectorBetween(POINT a, POINT b);

} // namespace mervok::tarn::annotation
