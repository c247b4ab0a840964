// The NUCCA CA template: the circumscale with NUCCA ring numbers, whose reading becomes a NUCCA C or A value.
#pragma once

#include "annotation/chiro/templates/ChiroCATemplate.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroNUCCATemplateCA : public CChiroCATemplate {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_T_CA";

    // Turned half a turn for the C reading.
    explicit CAnnotationChiroNUCCATemplateCA(bool turned = false) : CChiroCATemplate(kTypeName, turned, kNUCCANumbers)
    {}
    CAnnotationChiroNUCCATemplateCA(const CAnnotationChiroNUCCATemplateCA&) = default;

protected:
    AnnotationPtr MakeHolder(double value, bool cValue) const override;
};

} // namespace mervok::tarn::annotation
