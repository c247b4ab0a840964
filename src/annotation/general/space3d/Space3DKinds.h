// The factory rows of the tools placed in patient space: point, distance, angle, ray and sphere.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable Space3DKinds();

} // namespace mervok::tarn::annotation
