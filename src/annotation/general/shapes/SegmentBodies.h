// The straight segment's behaviour that several two-point tools share: following the pointer while being
// created, the hit test, the drawing and the update region of the segment between points 0 and 1.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "graphics/Canvas.h"
#include "graphics/Region.h"

#include <functional>

namespace mervok::tarn::annotation {

// The creation clicks of a two-point tool. The first puts start and end at the click and gives false, so
// the caller goes on with it; the second moves the end to the click and calls finish; with one point, or
// more than two, a click does nothing. All give true. Outside creation: the base class's handler.
bool TwoPointCreationClick(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint,
                           const std::function<void()>& finish);
// While being created point 1 follows the pointer (true: redraw); otherwise the base class's handler.
bool SegmentMouseMove(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint);
// The base codes first, then 1 within 5 screen pixels of the segment (beside it, not beyond its ends).
int SegmentHitTest(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint);
// The segment in the annotation's pen, with handle squares while created, dragged or hovered. Fewer than
// two points, or points the image cannot convert, draw nothing; errors are logged and the canvas state
// is restored.
void DrawSegment(const CTarnAnnotation& annotation, CTarnImage& image, graphics::Canvas& canvas);
// Excludes the segment widened by a pen two pixels wider than the drawing pen, and the handles where they
// are drawn, from the region.
void ExcludeSegment(const CTarnAnnotation& annotation, CTarnImage& image, graphics::Region& region);

} // namespace mervok::tarn::annotation
