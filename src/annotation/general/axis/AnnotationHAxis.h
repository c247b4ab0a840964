// A horizontal line across the whole image through one clicked point; only the point's y matters.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationHAxis : public CTarnAnnotation {
public:
    // The line runs between these screen x coordinates, beyond any image.
    static constexpr int kExtent = 9999;

    CAnnotationHAxis() : CTarnAnnotation("TA_ANNO_HAXIS") {}
    CAnnotationHAxis(const CAnnotationHAxis&) = default;

    // 1 within 5 screen pixels of the line, else 0; never a handle or creation code.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Takes out the line widened by a pen two pixels wider than the drawing pen.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
