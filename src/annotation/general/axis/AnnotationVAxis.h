// A vertical reference line across the whole image through one clicked point; only the point's x matters.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationVAxis : public CTarnAnnotation {
public:
    static constexpr int kHitLine = 1;
    // The line runs between these screen y coordinates, beyond any image; the surface clips it.
    static constexpr int kExtent = 9999;

    CAnnotationVAxis() : CTarnAnnotation("TA_ANNO_VAXIS") {}
    CAnnotationVAxis(const CAnnotationVAxis&) = default;

    // 1 within 5 screen pixels of the line, else 0: no handle, so a drag always moves the whole axis.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // The first click while being created places the axis.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Takes out the line widened by a pen two pixels wider than the drawing pen.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
