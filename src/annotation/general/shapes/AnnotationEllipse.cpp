/*
 * Leaves picking, drawing and the update region to the shared shape helpers. Draw and
 * AddUpdateRegion must name the same CornerShape, or the updated area would no longer match the
 * drawn outline.
 */
#include "annotation/general/shapes/AnnotationEllipse.h"

#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"

namespace mervok::tarn::annotation {

int CAnnotationEllipse::HitTest(CTarnImage& image, POINT screenPoint)
{
    return EllipseHitTest(*this, image, screenPoint, EllipseBody::Inside);
}

void CAnnotationEllipse::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawCornerShape(*this, image, canvas, CornerShape::Ellipse);
}

void CAnnotationEllipse::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    ExcludeCornerShape(*this, image, region, CornerShape::Ellipse);
}

} // namespace mervok::tarn::annotation
