/*
 * Handles the clicks that build a figure point by point. The two click functions act only in the
 * creating state and otherwise pass the click to the base class; StartFigureAtClick tests no
 * state, so its caller decides when it applies.
 */
#include "annotation/general/CreationClicks.h"

#include "annotation/framework/CreationSteps.h"
#include "common/TarnException.h"

namespace mervok::tarn::annotation {

bool OnePointCreationClick(CTarnAnnotation& marker, CTarnImage& image, POINT screenPoint)
{
    if (marker.GetState() != CTarnAnnotation::kStateCreating) {
        // The qualified call skips virtual dispatch, so an override that calls this helper is not
        // entered again.
        return marker.CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    try {
        PlaceSingleClick(marker, image, screenPoint);
    } catch (...) {
        LogCurrentException();
        marker.SetState(CTarnAnnotation::kStatePassive);
    }
    return true;
}

bool PointPerClickCreationClick(CTarnAnnotation& figure, CTarnImage& image, POINT screenPoint, std::size_t count)
{
    if (figure.GetState() != CTarnAnnotation::kStateCreating) {
        return figure.CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (figure.GetPoints().size() >= count) {
        return true;
    }
    figure.AddScreenPoint(image, screenPoint.x, screenPoint.y);
    // With a count of 3, the first two clicks return false and the third makes the figure idle.
    if (figure.GetPoints().size() < count) {
        return false;
    }
    figure.SetState(CTarnAnnotation::kStateIdle);
    return true;
}

void StartFigureAtClick(CTarnAnnotation& figure, CTarnImage& image, POINT screenPoint)
{
    figure.AddScreenPoint(image, screenPoint.x, screenPoint.y);
    figure.AddScreenPoint(image, screenPoint.x, screenPoint.y);
}

} // namespace mervok::tarn::annotation
