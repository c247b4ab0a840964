// The axis-parallel ellipse inscribed in the box of its two corner points (either order). Created by two
// clicks like the line; dragged by its four edge handles or its inside. No measured value; base XML.
#pragma once

#include "annotation/general/shapes/TwoClickShape.h"

namespace mervok::tarn::annotation {

class CAnnotationEllipse : public CEllipseShape {
public:
    CAnnotationEllipse() : CEllipseShape("TA_ANNO_ELLIPSE") {}

    // 102..105 for the edge handles, 1 inside the ellipse, else 0.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
