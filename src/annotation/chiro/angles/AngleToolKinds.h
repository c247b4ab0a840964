// The factory rows of the chiropractic angle tools: the horizontal angles, the level tool, the modified Cobb
// and modified angle, and the baseline angles.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable AngleToolKinds();

} // namespace mervok::tarn::annotation
