// The NUCCA analysis's tools and reports, registered with the annotation factory.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable NuccaKinds();

} // namespace mervok::tarn::annotation
