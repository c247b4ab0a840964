// The regions of interest's names and constructors, for the annotation factory.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable RoiKinds();

} // namespace mervok::tarn::annotation
