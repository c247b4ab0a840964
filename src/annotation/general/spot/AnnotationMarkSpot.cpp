/*
 * Paints a filled round spot and takes a slightly larger square out of the update region;
 * HandleSquare gets half a side, so pen width 3 gives 6 and a disc 12 across.
 */
#include "annotation/general/spot/AnnotationMarkSpot.h"

#include "annotation/framework/PointConversions.h"

namespace mervok::tarn::annotation {

void CAnnotationMarkSpot::DrawAt(graphics::Canvas& canvas, const DrawingStyle& style, POINT screen)
{
    const double w = static_cast<float>(style.penWidth);
    canvas.FillEllipse(style.brush, HandleSquare(ToPointF(screen), 2.0 * w));
}

void CAnnotationMarkSpot::ExcludeAt(graphics::Region& region, double widenedPenWidth, POINT screen)
{
    region.Exclude(HandleSquare(ToPointF(screen), 2.25 * widenedPenWidth));
}

} // namespace mervok::tarn::annotation
