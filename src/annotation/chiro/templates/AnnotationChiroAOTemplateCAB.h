// The AO CAB template: a protractor picture whose reading becomes the AO CAB angle.
#pragma once

#include "annotation/general/picture/AnnotationBitmap.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroAOTemplateCAB : public CAnnotationBitmap {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_T_CAB";

    CAnnotationChiroAOTemplateCAB();
    CAnnotationChiroAOTemplateCAB(const CAnnotationChiroAOTemplateCAB&) = default;

    // The analysis key asks for the angle (handled even when cancelled); other keys reach the picture.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int step) override;
    bool IsTemplate() const override { return true; }
    bool IsScalable() const override { return false; }
    graphics::SizeF GetPixelSize() const override;
};

} // namespace mervok::tarn::annotation
