// The factory rows of the relative-angle analysis of the lateral spine.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ChiroRelativeKinds();

} // namespace mervok::tarn::annotation
