// The factory rows of the distance, angle, axis and marker tools.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable MeasurementToolKinds();

} // namespace mervok::tarn::annotation
