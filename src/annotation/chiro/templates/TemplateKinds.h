// The factory rows of the chiropractic templates.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable TemplateKinds();

} // namespace mervok::tarn::annotation
