// The AO CA template: the circumscale with AO ring numbers, whose reading becomes an AO C or A value.
#pragma once

#include "annotation/chiro/templates/ChiroCATemplate.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroAOTemplateCA : public CChiroCATemplate {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_T_CA";

    // Turned half a turn for the C reading.
    explicit CAnnotationChiroAOTemplateCA(bool turned = false) : CChiroCATemplate(kTypeName, turned, kAONumbers) {}
    CAnnotationChiroAOTemplateCA(const CAnnotationChiroAOTemplateCA&) = default;

protected:
    AnnotationPtr MakeHolder(double value, bool cValue) const override;
};

} // namespace mervok::tarn::annotation
