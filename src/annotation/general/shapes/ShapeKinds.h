// The shape tools' names and constructors, for the annotation factory.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ShapeKinds();

} // namespace mervok::tarn::annotation
