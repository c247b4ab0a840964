// Drawing pieces the outline shapes share: the normalised box of two corners, handle squares on the
// handle positions of the rectangle and the ellipse, and the update-region parts (handle squares and a
// widened outline) taken out with a pen two pixels wider than the drawing pen.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolDrawing.h"
#include "graphics/Path.h"
#include "graphics/Region.h"

#include <span>

namespace mervok::tarn::annotation {

// The box from (min x, min y) with width |x1 - x0| and height |y1 - y0|.
graphics::RectF NormalisedBox(POINT a, POINT b);
// The outlines drawn in the box of points 0 and 1.
enum class CornerShape { Rectangle, Ellipse };
// The outline in the shape's pen, with handle squares on its handle positions (eight for the rectangle,
// four edge middles for the ellipse) in every state but idle and being created. Fewer than two points, or
// points the image cannot convert, draw nothing.
void DrawCornerShape(const CTarnAnnotation& shape, CTarnImage& image, graphics::Canvas& canvas, CornerShape kind);
// The same inside a tool's own drawing, with its style, state and corners on the screen.
void DrawCornerOutline(graphics::Canvas& canvas, const DrawingStyle& style, int state, POINT a, POINT b,
                       CornerShape kind);
// Excludes the outline widened by the update pen, and the handle squares where they are drawn.
void ExcludeCornerShape(const CTarnAnnotation& shape, CTarnImage& image, graphics::Region& region, CornerShape kind);

// Whether a shape shows its handles in this state: every state but idle and being created.
bool ShowsShapeHandles(int state);

// The width of the pen an update region is widened with: the drawing pen's plus two.
double UpdatePenWidth(CTarnImage& image, const CTarnAnnotation& shape);
// Excludes a square of side 2.5 x the update pen's width on each point.
void ExcludeHandleSquares(graphics::Region& region, std::span<const POINT> points, double updatePenWidth);
// Excludes the path widened by a solid pen of the update width (flatness 0.25).
void ExcludeWidenedPath(graphics::Region& region, graphics::Path path, double updatePenWidth);

} // namespace mervok::tarn::annotation
