/*
 * Hands clicks, pointer moves and ellipse drags of the two-click shapes to shared body functions;
 * the click body receives a callback that sets kStateIdle, so that it can bring the finished shape
 * to rest.
 */
#include "annotation/general/shapes/TwoClickShape.h"

#include "annotation/general/shapes/SegmentBodies.h"
#include "annotation/general/shapes/ShapeBodies.h"

namespace mervok::tarn::annotation {

bool CTwoClickShape::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return TwoPointCreationClick(*this, image, screenPoint, [this] { SetState(kStateIdle); });
}

bool CTwoClickShape::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return SegmentMouseMove(*this, image, screenPoint);
}

bool CEllipseShape::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    return EllipseDrag(*this, image, screenPoint);
}

} // namespace mervok::tarn::annotation
