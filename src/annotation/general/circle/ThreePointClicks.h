// Creation of a figure by three clicks: the first click places a fixed point and a moving one, the second
// and third fix the moving point (the second adds the next moving one), and the third ends creation.
// A click with more points than that gives the figure up.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

// For a figure being created: false while it takes further clicks, true when the click ended creation or
// gave the figure up (also after an exception, which is logged).
bool PlaceThreePointClick(CTarnAnnotation& figure, CTarnImage& image, POINT screenPoint);

} // namespace mervok::tarn::annotation
