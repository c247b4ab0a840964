// Areas the tools take out of an update region, beyond plain rectangles.
#pragma once

#include "annotation/framework/WinRect.h"
#include "graphics/Pen.h"
#include "graphics/Region.h"
#include "graphics/Types.h"

namespace mervok::tarn::annotation {

// Excludes the line from a to b widened by a solid pen of the width (flatness 0.25).
void ExcludeWidenedLine(graphics::Region& region, double penWidth, graphics::PointF a, graphics::PointF b);
// Excludes a square of the side centred on the point.
void ExcludeSquare(graphics::Region& region, graphics::PointF centre, double side);
// The rule of the tools that keep the screen box of what they last drew: with no box drawn yet (left equal
// to right) the region becomes empty, otherwise the box grown by 50 pixels on every side is excluded.
void ExcludeDrawnBox(graphics::Region& region, const RECT& box);

} // namespace mervok::tarn::annotation
