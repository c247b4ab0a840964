// The factory rows of the shutters, cut line, magnifier, window-level box, IM angle, heart score and free
// text.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ViewToolKinds();

} // namespace mervok::tarn::annotation
