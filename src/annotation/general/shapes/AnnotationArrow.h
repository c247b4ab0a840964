// A segment with a filled arrowhead at point 0 (the tip); point 1 is the tail. Created by two clicks,
// dragged by its end handles or its body (the base drag). Base XML.
#pragma once

#include "annotation/general/shapes/TwoClickShape.h"

namespace mervok::tarn::annotation {

class CAnnotationArrow : public CTwoClickShape {
public:
    CAnnotationArrow() : CTwoClickShape("TA_ANNO_ARROW") {}

    // The base codes first, then 1 within 5 screen pixels of the segment.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // The segment; the head only when the ends lie more than 2 screen pixels apart; handle squares while
    // dragged or hovered.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
