// The creation steps several tools share: a figure placed by one click, and the point that follows the
// pointer while a figure is being created.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

#include <cstddef>
#include <limits>

namespace mervok::tarn::annotation {

// While the annotation is being created and has no point: the click becomes point 0 and the annotation
// rests; true. False in every other case, where the caller applies its other handling.
bool PlaceSingleClick(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint);

// While the annotation is being created and has points: the last point (but no later one than maxIndex)
// follows the pointer; true. False in every other case.
bool FollowPointerWhileCreating(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint,
                                std::size_t maxIndex = std::numeric_limits<std::size_t>::max());

// What a creating click does to a figure that already holds more points than it takes.
enum class ExtraClick {
    Ignored, // nothing changes
    GivesUp, // the figure is abandoned (passive); so is it when the click throws, which is logged
};

// A creating click of a figure of count points placed one after the other, the last one following the
// pointer: with no point the click is added twice (false); with n points below count, point n - 1 is fixed
// at the click and the click added as the next moving point (false); with count points the last is fixed
// and the figure rests (true); with more, as the extra-click rule says (true).
bool PlaceChainedClick(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint, std::size_t count,
                       ExtraClick extra = ExtraClick::Ignored);

} // namespace mervok::tarn::annotation
