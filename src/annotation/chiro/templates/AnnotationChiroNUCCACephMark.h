// A mark the cephalometric template drops above itself; the template's analysis key consumes all of them
// into a fitted line. Drawn as an X, saved in the base form.
#pragma once

#include "annotation/general/marker/AnnotationMarkX.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroNUCCACephMark : public CAnnotationMarkX {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_CEPHMARK";

    CAnnotationChiroNUCCACephMark() : CAnnotationMarkX(kTypeName) {}
    CAnnotationChiroNUCCACephMark(const CAnnotationChiroNUCCACephMark&) = default;
};

} // namespace mervok::tarn::annotation
