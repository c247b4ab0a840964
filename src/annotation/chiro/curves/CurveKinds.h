// The factory rows of the spine-curve tools: the chord, ideal and perfect curves and the cervical arc
// analyses.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable CurveKinds();

} // namespace mervok::tarn::annotation
