// The factory rows of the axis, spot, radial, femoral-head and circle tools.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable FigureToolKinds();

} // namespace mervok::tarn::annotation
