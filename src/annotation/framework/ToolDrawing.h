// What every tool's Draw sets up the same way: the style built from the image and the annotation, and the
// handle squares, cross marks and shadowed labels drawn with it.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "graphics/Brush.h"
#include "graphics/Canvas.h"
#include "graphics/Font.h"
#include "graphics/Pen.h"

#include <string_view>
#include <vector>

namespace mervok::tarn::annotation {

struct DrawingStyle {
    double penWidth = 1.0;
    graphics::Pen pen;     // GetColor(false), GetPenWidth; dashed while the annotation is dragged
    graphics::Brush brush; // solid, GetColor(false)
    graphics::Font font;   // bold label font of GetFontSize and GetFontUnit
};

DrawingStyle MakeDrawingStyle(CTarnImage& image, const CTarnAnnotation& annotation);
// The label font for the annotation on the image.
graphics::Font MakeLabelFont(CTarnImage& image, const CTarnAnnotation& annotation);

// The handle square of side 2w centred on the point, for a pen width w.
graphics::RectF HandleSquare(graphics::PointF centre, double penWidth);
// A filled square of side 2w on each screen point.
void DrawHandles(graphics::Canvas& canvas, const DrawingStyle& style, const std::vector<POINT>& screenPoints);
// A filled circle of diameter 4w on each screen point.
void DrawHandleCircles(graphics::Canvas& canvas, const DrawingStyle& style, const std::vector<POINT>& screenPoints);
// Whether a tool in this state shows its handles: being created, dragged or hovered.
bool ShowsHandles(int state);
// Two pen lines through the point, from (x - r, y - r) to (x + r, y + r) and from (x + r, y - r) to
// (x - r, y + r).
void DrawCrossMark(graphics::Canvas& canvas, const graphics::Pen& pen, graphics::PointF centre, double r);
// A shadowed label in the style's font and brush, its top-left at the point.
void DrawLabel(graphics::Canvas& canvas, const DrawingStyle& style, std::string_view text, graphics::PointF point);

} // namespace mervok::tarn::annotation
