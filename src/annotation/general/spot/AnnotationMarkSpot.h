// A filled disc four pen widths across, centred on the first point.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationMarkSpot : public CTarnAnnotation {
public:
    CAnnotationMarkSpot() : CTarnAnnotation("TA_ANNO_MARKSPOT") {}
    CAnnotationMarkSpot(const CAnnotationMarkSpot&) = default;

    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Takes out the square of side 4.5 (pen width + 2) centred on the spot.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
