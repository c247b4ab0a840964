/*
 * Routes a segment tool's input, drawing and update region to shared free functions. Where these
 * need the base behaviour they call it by qualified name, so they do not come back into the
 * overrides here.
 */
#include "annotation/general/shapes/SegmentAnnotation.h"

#include "annotation/general/shapes/SegmentBodies.h"

namespace mervok::tarn::annotation {

int CSegmentAnnotation::HitTest(CTarnImage& image, POINT screenPoint)
{
    return SegmentHitTest(*this, image, screenPoint);
}

bool CSegmentAnnotation::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return SegmentMouseMove(*this, image, screenPoint);
}

void CSegmentAnnotation::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawSegment(*this, image, canvas);
}

void CSegmentAnnotation::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    ExcludeSegment(*this, image, region);
}

} // namespace mervok::tarn::annotation
