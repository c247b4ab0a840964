#include "annotation/framework/UpdateRegions.h"

#include "graphics/Path.h"

namespace mervok::tarn::annotation {

void ExcludeWidenedLine(graphics::Region& region, double penWidth, graphics::PointF a, graphics::PointF b)
{
    graphics::Path path;
    path.AddLine(a, b);
    path.Widen(graphics::Pen(graphics::Colors::White, penWidth), 0.25);
    region.Exclude(path);
}

void ExcludeSquare(graphics::Region& region, graphics::PointF centre, double side)
{
    region.Exclude(graphics::RectF(centre.x - side / 2.0, centre.y - side / 2.0, side, side));
}

} // namespace mervok::tarn::annotation
