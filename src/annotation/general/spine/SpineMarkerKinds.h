// The factory rows of the spine-level markers.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable SpineMarkerKinds();

} // namespace mervok::tarn::annotation
