#include "annotation/general/shapes/ShapeDrawing.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/UpdateRegions.h"

#include <algorithm>
#include <cstdlib>

namespace mervok::tarn::annotation {

namespace {
constexpr double kUpdateHandleSide = 2.5; // update pens per side
constexpr double kUpdateFlatness = 0.25;
} // namespace

graphics::RectF NormalisedBox(POINT a, POINT b)
{
    return graphics::RectF::FromLTRB(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                     std::max(a.y, b.y));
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
        ExcludeSquare(region, ToPointF(p), kUpdateHandleSide * updatePenWidth);
    }
}

void ExcludeWidenedPath(graphics::Region& region, graphics::Path path, double updatePenWidth)
{
    path.Widen(graphics::Pen(graphics::Colors::White, updatePenWidth), kUpdateFlatness);
    region.Exclude(path);
}

} // namespace mervok::tarn::annotation
