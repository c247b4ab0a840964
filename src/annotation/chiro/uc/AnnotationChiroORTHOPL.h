// The ORTHO analysis's PL line: the upper-cervical PL line with only its two line points, so its value is
// always the line's tilt. It differs from its base only where the base tests the type name.
#pragma once

#include "annotation/chiro/uc/AnnotationChiroUCPL.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroORTHOPL : public CAnnotationChiroUCPL {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_ORTHO_PL";

    CAnnotationChiroORTHOPL() : CAnnotationChiroUCPL(kTypeName) {}
};

} // namespace mervok::tarn::annotation
