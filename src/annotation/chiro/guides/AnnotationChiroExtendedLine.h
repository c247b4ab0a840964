// A line through two landmarks drawn 2000 unit steps beyond the first landmark in both directions.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroExtendedLine : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_EXTENDEDLINE";

    CAnnotationChiroExtendedLine() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroExtendedLine(const CAnnotationChiroExtendedLine&) = default;

    // Handles, then 1 within 5 screen pixels of the segment between the landmarks.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Two clicks, point 1 following the pointer in between; a click on a figure with more points gives it up.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
