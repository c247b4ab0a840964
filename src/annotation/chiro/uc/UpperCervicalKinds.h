// The upper-cervical lines' names and constructors, for the annotation factory.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable UpperCervicalKinds();

} // namespace mervok::tarn::annotation
