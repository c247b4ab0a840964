// The body the AO and NUCCA CA templates share: a circumscale with its technique's numbers, turned by 0 or
// 180 degrees and not scalable, whose analysis key asks for the value read on it and hands a C holder
// (turned more than 90 degrees) or an A holder (otherwise) to the host.
#pragma once

#include "annotation/chiro/templates/AnnotationChiroTemplateCircumscale.h"

namespace mervok::tarn::annotation {

class CChiroCATemplate : public CAnnotationChiroTemplateCircumscale {
public:
    // The analysis key asks for the value (handled even when cancelled); other keys reach the picture.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int step) override;
    bool IsScalable() const override { return false; }

protected:
    CChiroCATemplate(std::string typeName, bool turned, int kind);
    CChiroCATemplate(const CChiroCATemplate&) = default;

    // The technique's C or A holder of the value.
    virtual AnnotationPtr MakeHolder(double value, bool cValue) const = 0;
};

} // namespace mervok::tarn::annotation
