// The AO vertex atlas line: a plain two-click line across the atlas on the horizontal film, drawn far beyond
// its ends. Its direction, read left to right, is the reference the horizontal report measures against.
#pragma once

#include "annotation/general/shapes/AnnotationLine.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroAOVAL : public CAnnotationLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_VAL";

    CAnnotationChiroAOVAL() { m_type = kTypeName; }

    bool IsAnalysisMember() const override { return true; }
    // Handles in every state; the elevation label while being created, dragged or hovered.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The line redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The unit vector along the line, pointing right.
    CVector3 GetDirection() const override;
};

} // namespace mervok::tarn::annotation
