/*
 * Places one click of a three-click figure and reports whether creation is over, using the
 * figure's current point count as its record of progress.
 */
#include "annotation/general/circle/ThreePointClicks.h"

#include "common/TarnException.h"

namespace mervok::tarn::annotation {

bool PlaceThreePointClick(CTarnAnnotation& figure, CTarnImage& image, POINT screenPoint)
{
    try {
        // The count before the click decides: 0 points become 2, 2 become 3, and 3 stay 3 and end
        // creation.
        const std::size_t n = figure.GetPoints().size();
        if (n > 3) {
            figure.SetState(CTarnAnnotation::kStatePassive);
            return true;
        }
        if (n == 0) {
            figure.AddScreenPoint(image, screenPoint.x, screenPoint.y);
        } else {
            figure.SetScreenPoint(image, n - 1, screenPoint);
        }
        if (n == 3) {
            figure.SetState(CTarnAnnotation::kStateIdle);
            return true;
        }
        figure.AddScreenPoint(image, screenPoint.x, screenPoint.y);
        return false;
    } catch (...) {
        LogCurrentException();
        figure.SetState(CTarnAnnotation::kStatePassive);
        return true;
    }
}

} // namespace mervok::tarn::annotation
