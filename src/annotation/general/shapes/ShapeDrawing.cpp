/*
 * Draws a rectangle or ellipse spanned by two corners and takes the matching area out of an update
 * region. Both paths get screen points from a frame helper, then use the same handle positions and
 * the same normalised box, so they must change together. The update side uses a wider pen, which
 * leaves a margin round the drawn line.
 */
#include "annotation/general/shapes/ShapeDrawing.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/general/shapes/ShapeBodies.h"

#include <algorithm>
#include <cstdlib>

namespace mervok::tarn::annotation {

namespace {
constexpr double kUpdateHandleSide = 2.5; // update pens per side
constexpr double kUpdateFlatness = 0.25;

std::vector<POINT> CornerShapeHandles(CornerShape kind, POINT a, POINT b)
{
    if (kind == CornerShape::Rectangle) {
        const std::array<POINT, 8> handles = RectangleHandlePositions(a, b);
        return {handles.begin(), handles.end()};
    }
    const std::array<POINT, 4> handles = EllipseHandlePositions(a, b);
    return {handles.begin(), handles.end()};
}

void AddCornerShape(graphics::Path& path, CornerShape kind, POINT a, POINT b)
{
    if (kind == CornerShape::Rectangle) {
        path.AddRectangle(NormalisedBox(a, b));
    } else {
        path.AddEllipse(NormalisedBox(a, b));
    }
}
} // namespace

void DrawCornerShape(const CTarnAnnotation& shape, CTarnImage& image, graphics::Canvas& canvas, CornerShape kind)
{
    // The count is checked first because the callback reads screen[0] and screen[1] without a
    // test.
    if (shape.GetPoints().size() < 2) {
        return;
    }
    DrawInToolFrame(image, canvas, shape.GetPoints(), [&](const std::vector<POINT>& screen) {
        DrawCornerOutline(canvas, MakeDrawingStyle(image, shape), shape.GetState(), screen[0], screen[1], kind);
    });
}

void DrawCornerOutline(graphics::Canvas& canvas, const DrawingStyle& style, int state, POINT a, POINT b,
                       CornerShape kind)
{
    // Handles come first, so the outline is painted over them. They take the corners unsorted,
    // since their order follows the stored points, while the box sorts them.
    if (ShowsShapeHandles(state)) {
        DrawHandles(canvas, style, CornerShapeHandles(kind, a, b));
    }
    const graphics::RectF box = NormalisedBox(a, b);
    if (kind == CornerShape::Rectangle) {
        canvas.DrawRectangle(style.pen, box);
    } else {
        canvas.DrawEllipse(style.pen, box);
    }
}

void ExcludeCornerShape(const CTarnAnnotation& shape, CTarnImage& image, graphics::Region& region, CornerShape kind)
{
    if (shape.GetPoints().size() < 2) {
        return;
    }
    UpdateRegionInToolFrame(image, shape.GetPoints(), [&](const std::vector<POINT>& screen) {
        const double width = UpdatePenWidth(image, shape);
        if (ShowsShapeHandles(shape.GetState())) {
            ExcludeHandleSquares(region, CornerShapeHandles(kind, screen[0], screen[1]), width);
        }
        graphics::Path path;
        AddCornerShape(path, kind, screen[0], screen[1]);
        // The path is moved away, so this must stay its last use.
        ExcludeWidenedPath(region, std::move(path), width);
    });
}

graphics::RectF NormalisedBox(POINT a, POINT b)
{
    // Corners (50, 10) and (10, 31) give left 10, top 10, right 50 and bottom 31, so a shape
    // dragged inside out still has a positive size.
    return graphics::RectF::FromLTRB(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

bool ShowsShapeHandles(int state)
{
    return state != CTarnAnnotation::kStateIdle && state != CTarnAnnotation::kStateCreating;
}

double UpdatePenWidth(CTarnImage& image, const CTarnAnnotation& shape)
{
    return GetPenWidth(image, shape.GetTextMode()) + 2.0;
}

void ExcludeHandleSquares(graphics::Region& region, std::span<const POINT> points, double updatePenWidth)
{
    for (const POINT& p : points) {
        // A drawing pen of 1 makes an update width of 3 and a square of side 7.5.
        ExcludeSquare(region, ToPointF(p), kUpdateHandleSide * updatePenWidth);
    }
}

void ExcludeWidenedPath(graphics::Region& region, graphics::Path path, double updatePenWidth)
{
    // Widening turns the outline into the area of its stroke; without it the whole inside of the
    // shape would be excluded. The pen's colour plays no part in that.
    path.Widen(graphics::Pen(graphics::Colors::White, updatePenWidth), kUpdateFlatness);
    region.Exclude(path);
}

} // namespace mervok::tarn::annotation
