// The AO FCL and VSL picture templates: laid along the spine, their analysis key hands the host an AO FCL
// or VSL line through the anchor along the template's upright axis, from the image's top edge to its bottom.
#pragma once

#include "annotation/general/picture/AnnotationBitmap.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroAOTemplateFCL : public CAnnotationBitmap {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_T_FCL";
    // Swaps the picture between the FCL and the VSL drawing (the "\" key).
    static constexpr KeyCode kPictureKey = 220;

    CAnnotationChiroAOTemplateFCL();
    CAnnotationChiroAOTemplateFCL(const CAnnotationChiroAOTemplateFCL&) = default;

    bool OnKeyDown(CTarnImage& image, KeyCode key, int step) override;
    bool IsTemplate() const override { return true; }
    graphics::SizeF GetPixelSize() const override;

    bool UsesAlternateBitmap() const { return m_useAlternateBitmap; }

private:
    bool m_useAlternateBitmap = false;
};

class CAnnotationChiroAOTemplateVSL : public CAnnotationBitmap {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_T_VSL";

    CAnnotationChiroAOTemplateVSL();
    CAnnotationChiroAOTemplateVSL(const CAnnotationChiroAOTemplateVSL&) = default;

    bool OnKeyDown(CTarnImage& image, KeyCode key, int step) override;
    bool IsTemplate() const override { return true; }
    graphics::SizeF GetPixelSize() const override;
};

// Where the upright axis through the anchor (image pixels) of a template turned by the rotation (degrees)
// crosses the image's top and bottom edges, in image pixels, top first. False when the points do not
// convert or the axis runs along the edges and meets them nowhere (the ends would coincide).
bool UprightAxisAcrossImage(CTarnImage& image, POINT anchor, double rotation, POINT& top, POINT& bottom);

} // namespace mervok::tarn::annotation
