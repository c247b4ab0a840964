// The straight distance between two points in patient space, labelled at each end that lies on the viewed
// image plane.
#pragma once

#include "annotation/framework/Tarn3DAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationMeasure3D : public CTarn3DAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_MEASURE3D";

    CAnnotationMeasure3D() : CTarn3DAnnotation(kTypeName) {}
    CAnnotationMeasure3D(const CAnnotationMeasure3D&) = default;

    // 100 + i for the first end on the image plane within 5 screen pixels of the pointer, else 0: ends off
    // the plane cannot be grabbed.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Two clicks: the start (with an end that the second click places). A click without a patient
    // position abandons the tool (state 5).
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

    // Millimetres between the two ends; 0 without them.
    double GetLength() const;
};

} // namespace mervok::tarn::annotation
