/*
 * Creation ends in the idle state; the clicks themselves are handled by the shared two-point code.
 */
#include "annotation/general/shapes/AnnotationLine.h"

#include "annotation/general/shapes/SegmentBodies.h"

namespace mervok::tarn::annotation {

bool CAnnotationLine::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return TwoPointCreationClick(*this, image, screenPoint, [this] { SetState(kStateIdle); });
}

} // namespace mervok::tarn::annotation
