/*
 * Places a one-point marker with a single click while it is being created, and leaves clicks in
 * other states to the base class.
 */
#include "annotation/general/marker/OnePointCreation.h"

#include "annotation/framework/CreationSteps.h"
#include "common/TarnException.h"

namespace mervok::tarn::annotation {

bool OnePointCreationClick(CTarnAnnotation& marker, CTarnImage& image, POINT screenPoint) {
    if (marker.GetState() != CTarnAnnotation::kStateCreating) {
        // The qualified name bypasses virtual dispatch; a marker whose override forwards here
        // would otherwise call itself without end.
        return marker.CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    try {
        PlaceSingleClick(marker, image, screenPoint);
    } catch (...) {
        // A failed placement is logged and ends the creation, and the click still counts as
        // handled.
        LogCurrentException();
        marker.SetState(CTarnAnnotation::kStatePassive);
    }
    return true;
}

} // namespace mervok::tarn::annotation
