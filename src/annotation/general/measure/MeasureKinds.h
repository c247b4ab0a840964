// The measuring tools' names and constructors, for the annotation factory.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable MeasureKinds();

} // namespace mervok::tarn::annotation
