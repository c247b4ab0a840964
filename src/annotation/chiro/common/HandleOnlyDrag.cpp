/*
 * Moves single points of an analysis by their handles and leaves its body in place.
 */
#include "annotation/chiro/common/HandleOnlyDrag.h"

namespace mervok::tarn::annotation {

bool DragHandleOnly(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint, std::size_t handles)
{
    const int code = annotation.GetDragHitCode();
    if (annotation.GetState() != CTarnAnnotation::kStateDragging || code < CTarnAnnotation::kHitHandle) {
        return true;
    }
    // With 4 handles, kHitHandle + 3 moves point 3 and kHitHandle + 4 is refused. Lower codes have
    // already returned, so the cast cannot wrap.
    const auto index = static_cast<std::size_t>(code - CTarnAnnotation::kHitHandle);
    if (index >= handles) {
        return false;
    }
    annotation.SetScreenPoint(image, index, screenPoint);
    return true;
}

} // namespace mervok::tarn::annotation
