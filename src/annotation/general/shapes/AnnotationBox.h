// A plain rectangle without a measured value.
#pragma once

#include "annotation/general/shapes/BoxShape.h"

namespace mervok::tarn::annotation {

class CAnnotationBox : public CBoxShape {
public:
    CAnnotationBox() : CBoxShape("TA_ANNO_BOX") {}
};

} // namespace mervok::tarn::annotation
