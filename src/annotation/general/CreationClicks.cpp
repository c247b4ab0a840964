#include "annotation/general/CreationClicks.h"

#include "annotation/framework/CreationSteps.h"
#include "common/TarnException.h"

namespace mervok::tarn::annotation {

bool OnePointCreationClick(CTarnAnnotation& marker, CTarnImage& image, POINT screenPoint)
{
    if (marker.GetState() != CTarnAnnotation::kStateCreating) {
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

void StartFigureAtClick(CTarnAnnotation& figure, CTarnImage& image, POINT screenPoint)
{
    figure.AddScreenPoint(image, screenPoint.x, screenPoint.y);
    figure.AddScreenPoint(image, screenPoint.x, screenPoint.y);
}

} // namespace mervok::tarn::annotation
