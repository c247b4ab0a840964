// The factory rows of the chiropractic Blair upper-cervical analysis.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable BlairKinds();

} // namespace mervok::tarn::annotation
