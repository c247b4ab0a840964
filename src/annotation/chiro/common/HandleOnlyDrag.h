// The drag of analyses that move only through their handles: the figure as a whole stays where it was
// measured, so a drag of its body is taken (true) and changes nothing.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

#include <cstddef>

namespace mervok::tarn::annotation {

// Outside a drag, and for a body code (below 100): true without effect. A handle code below 100 + handles
// moves that point to the pointer (true); a higher code is not handled (false).
bool DragHandleOnly(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint, std::size_t handles);

} // namespace mervok::tarn::annotation
