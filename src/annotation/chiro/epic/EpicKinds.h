// The EPIC analysis's tools, registered with the annotation factory.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable EpicKinds();

} // namespace mervok::tarn::annotation
