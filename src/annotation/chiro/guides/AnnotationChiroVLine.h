// A line through the centres of two structures, each centre built from three landmarks: the middle of two
// side points, then halfway from there to a third point. Group A is points 0, 1 and 2, group B points 3, 4
// and 5; the line runs a quarter of its length beyond both centres.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroVLine : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_VLINE";
    static constexpr std::size_t kPoints = 6;

    CAnnotationChiroVLine() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroVLine(const CAnnotationChiroVLine&) = default;

    // Six clicks place the six points, the last one following the pointer in between; a click on a figure
    // that already holds more gives it up.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // A cross on each centre the points so far give; the line once both groups are complete.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
