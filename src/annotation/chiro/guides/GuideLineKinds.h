// The factory rows of the chiropractic construction lines: the centre point, the vertical line through two
// centres, the centre line, the extended line and the AP and lateral reference lines.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable GuideLineKinds();

} // namespace mervok::tarn::annotation
