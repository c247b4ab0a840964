// The factory rows of the chiropractic ilium analysis.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable IliumKinds();

} // namespace mervok::tarn::annotation
