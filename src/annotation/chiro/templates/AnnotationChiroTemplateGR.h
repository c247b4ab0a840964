// The GR plate: a 260 by 60 mm ruler with a millimetre scale along its top, a centre scale, centimetre and
// sixteenth-inch scales on its sides. Its analysis key drops a plain 160 mm line along the plate's top edge.
#pragma once

#include "annotation/chiro/templates/AnnotationChiroTemplate.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroTemplateGR : public CAnnotationChiroTemplate {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_T_GR";
    // The analysis key (the "/" key).
    static constexpr KeyCode kLineKey = 191;

    CAnnotationChiroTemplateGR() : CAnnotationChiroTemplate(kTypeName) {}
    CAnnotationChiroTemplateGR(const CAnnotationChiroTemplateGR&) = default;

    // The analysis key adds a new plain line to the image's list each time; the template stays as it is.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int step) override;
    void PaintTemplate(CTarnImage& image, graphics::Canvas& canvas) override;
    // The painting reads the frame alone.
    std::optional<std::string> PaintedState() const override { return std::string(); }
    void GetTemplateSize(double& width, double& height) const override;

private:
    void AddTopEdgeLine(CTarnImage& image);
};

} // namespace mervok::tarn::annotation
