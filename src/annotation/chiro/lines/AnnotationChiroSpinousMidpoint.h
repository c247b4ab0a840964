// An open-ended row of point triples: each complete triple is marked with a cross halfway between the middle
// of its first two points and its third point. Points beyond the last complete triple get handles only.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroSpinousMidpoint : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_SPINOUS_MIDPOINT";

    CAnnotationChiroSpinousMidpoint() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroSpinousMidpoint(const CAnnotationChiroSpinousMidpoint&) = default;

    // Every click fixes the moving point and adds the next one.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Escape while creating keeps the complete triples only and leaves the tool dragged.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
