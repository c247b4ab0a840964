// The factory rows of the chiropractic kinds every technique shares: the value holders.
#pragma once

#include "annotation/framework/AnnotationFactory.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ChiroCommonKinds();

} // namespace mervok::tarn::annotation
