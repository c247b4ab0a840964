#include "annotation/general/shapes/AnnotationLine.h"

#include "annotation/general/shapes/SegmentBodies.h"

namespace mervok::tarn::annotation {

int CAnnotationLine::HitTest(CTarnImage& image, POINT screenPoint) {
    return SegmentHitTest(*this, image, screenPoint);
}

bool CAnnotationLine::OnLButtonDown(CTarnImage& image, POINT screenPoint) {
    return TwoPointCreationClick(*this, image, screenPoint, [this] { SetState(kStateIdle); });
}

bool CAnnotationLine::OnMouseMove(CTarnImage& image, POINT screenPoint) {
    return FollowPointerWhileCreating(*this, image, screenPoint);
}

void CAnnotationLine::Draw(CTarnImage& image, graphics::Canvas& canvas) {
    DrawSegment(*this, image, canvas);
}

void CAnnotationLine::AddUpdateRegion(CTarnImage& image, graphics::Region& region) {
    ExcludeSegment(*this, image, region);
}

} // namespace mervok::tarn::annotation
