/*
 * Subtracts the shapes a tool has drawn, or is about to draw, from an update region, each built in
 * the coordinates the caller passes.
 */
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

void ExcludeDrawnBox(graphics::Region& region, const RECT& box)
{
    constexpr double kMargin = 50.0;
    // Only the horizontal edges mark an unset box; a box with width but no height is still
    // excluded.
    if (box.left == box.right) {
        region.MakeEmpty();
        return;
    }
    // A box from x 100 to 160 is excluded from 50 to 210, which is 160 wide.
    region.Exclude(graphics::RectF(box.left - kMargin, box.top - kMargin, double(box.Width()) + 2.0 * kMargin,
                                   double(box.Height()) + 2.0 * kMargin));
}

} // namespace mervok::tarn::annotation
