// The NUCCA VS plate: a 16 by 11 grid of half-inch by 5/16-inch cells with a centre notch, eighth- and
// sixteenth-inch ticks and three vernier-like scales; its analysis key lays a long line along the plate's
// horizontal axis.
#pragma once

#include "annotation/chiro/templates/AnnotationChiroTemplate.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroNUCCATemplateVS : public CAnnotationChiroTemplate {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_T_VS";

    CAnnotationChiroNUCCATemplateVS() : CAnnotationChiroTemplate(kTypeName) {}
    CAnnotationChiroNUCCATemplateVS(const CAnnotationChiroNUCCATemplateVS&) = default;

    // The analysis key hands a plain line 1000 image pixels to each side of the anchor to the host.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int step) override;
    void PaintTemplate(CTarnImage& image, graphics::Canvas& canvas) override;
    // The painting reads the frame alone.
    std::optional<std::string> PaintedState() const override { return std::string(); }
    void GetTemplateSize(double& width, double& height) const override;
};

} // namespace mervok::tarn::annotation
