// The factory rows of the LOC tools and their report.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable LocKinds();

} // namespace mervok::tarn::annotation
