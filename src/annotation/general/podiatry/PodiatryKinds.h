// The factory rows of the podiatry tools and their report.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable PodiatryKinds();

} // namespace mervok::tarn::annotation
