// The factory rows of the chiropractic measurements along a ruler or a line: leg lengths and loss of motion.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ChiroMeasureKinds();

} // namespace mervok::tarn::annotation
