/*
 * Turns clicks and pointer moves into changes to a figure's point list, whose size tells how far
 * creation has got. In a chained figure the last point stored is still moving:
 * FollowPointerWhileCreating drags it, and the next click fixes it there and appends its
 * successor. With a count of 2, the first click stores two points and the second fixes point 1 and
 * ends creation.
 */
#include "annotation/framework/CreationSteps.h"

#include "common/TarnException.h"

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
    // The empty test above keeps size() - 1 from wrapping round. With 4 points and a maxIndex of
    // 2, point 2 moves, not point 3.
    annotation.SetScreenPoint(image, std::min(annotation.GetPoints().size() - 1, maxIndex), screenPoint);
    return true;
}

namespace {

bool ChainClick(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint, std::size_t count)
{
    const std::size_t n = annotation.GetPoints().size();
    if (n > 0) {
        annotation.SetScreenPoint(image, n - 1, screenPoint);
    }
    if (n == count) {
        annotation.SetState(CTarnAnnotation::kStateIdle);
        return true;
    }
    // The first click falls through to both additions: point 0 stays, point 1 follows the pointer.
    if (n == 0) {
        annotation.AddScreenPoint(image, screenPoint.x, screenPoint.y);
    }
    annotation.AddScreenPoint(image, screenPoint.x, screenPoint.y);
    return false;
}

} // namespace

bool PlaceChainedClick(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint, std::size_t count,
                       ExtraClick extra)
{
    if (extra == ExtraClick::Ignored) {
        return annotation.GetPoints().size() > count || ChainClick(annotation, image, screenPoint, count);
    }
    try {
        if (annotation.GetPoints().size() > count) {
            annotation.SetState(CTarnAnnotation::kStatePassive);
            return true;
        }
        return ChainClick(annotation, image, screenPoint, count);
    } catch (...) {
        LogCurrentException();
        annotation.SetState(CTarnAnnotation::kStatePassive);
        return true;
    }
}

} // namespace mervok::tarn::annotation
