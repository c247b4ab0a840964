// The factory rows of the AO analysis's tools and report boxes, with the EPIC and NUCCA names under which
// the same tools are made.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable AOKinds();

} // namespace mervok::tarn::annotation
