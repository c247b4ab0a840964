// The factory rows of the Penning motion analysis: the cervical and lumbar films and their reports.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable PenningKinds();

} // namespace mervok::tarn::annotation
