// The factory rows of the chiropractic line constructions.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ChiroLineKinds();

} // namespace mervok::tarn::annotation
