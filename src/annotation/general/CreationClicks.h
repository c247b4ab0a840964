// Creation clicks the measuring tools share.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

#include <cstddef>

namespace mervok::tarn::annotation {

// Outside creation the base click handling. While being created, the first click places the point and the
// marker rests; a failure to place it is logged and leaves the marker passive (5); later clicks change
// nothing. True while being created.
bool OnePointCreationClick(CTarnAnnotation& marker, CTarnImage& image, POINT screenPoint);

// Outside creation the base click handling. While being created each click adds a point until the figure
// has count of them: false before the last one, which makes it idle (true); a click on a complete figure
// changes nothing (true).
bool PointPerClickCreationClick(CTarnAnnotation& figure, CTarnImage& image, POINT screenPoint, std::size_t count);

// The first click of a figure drawn by dragging: the click becomes its first point and a second one that
// follows the pointer until the next click.
void StartFigureAtClick(CTarnAnnotation& figure, CTarnImage& image, POINT screenPoint);

} // namespace mervok::tarn::annotation
