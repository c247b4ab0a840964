// The base of the tools that hit-test, draw and follow the pointer as a plain segment from point 0 to
// point 1: the line and the calibration tool.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CSegmentAnnotation : public CTarnAnnotation {
public:
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

protected:
    using CTarnAnnotation::CTarnAnnotation;
};

} // namespace mervok::tarn::annotation
