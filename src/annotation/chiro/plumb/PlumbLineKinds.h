// The factory rows of the chiropractic plumb-line measurements.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable PlumbLineKinds();

} // namespace mervok::tarn::annotation
