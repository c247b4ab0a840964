/*
 * Hands the box's behaviour to the shared rectangle code, passing itself as the shape. Drawing and
 * update region must name the same corner shape, or the area taken out would not match the outline
 * drawn.
 */
#include "annotation/general/shapes/BoxShape.h"

#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"

namespace mervok::tarn::annotation {

int CBoxShape::HitTest(CTarnImage& image, POINT screenPoint)
{
    return RectangleHitTest(*this, image, screenPoint);
}

bool CBoxShape::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    return RectangleDrag(*this, image, screenPoint);
}

void CBoxShape::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawCornerShape(*this, image, canvas, CornerShape::Rectangle);
}

void CBoxShape::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    ExcludeCornerShape(*this, image, region, CornerShape::Rectangle);
}

} // namespace mervok::tarn::annotation
