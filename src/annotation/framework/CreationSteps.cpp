#include "annotation/framework/CreationSteps.h"

#include <algorithm>

namespace mervok::tarn::annotation {

bool PlaceSingleClick(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint)
{
    if (annotation.GetState() != CTarnAnnotation::kStateCreating || !annotation.GetPoints().empty()) {
        return false;
    }
    annotation.AddScreenPoint(image, screenPoint.x, screenPoint.y);
    annotation.SetState(CTarnAnnotation::kStateIdle);
    return true;
}

bool FollowPointerWhileCreating(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint, std::size_t maxIndex)
{
    if (annotation.GetState() != CTarnAnnotation::kStateCreating || annotation.GetPoints().empty()) {
        return false;
    }
    annotation.SetScreenPoint(image, std::min(annotation.GetPoints().size() - 1, maxIndex), screenPoint);
    return true;
}

} // namespace mervok::tarn::annotation
