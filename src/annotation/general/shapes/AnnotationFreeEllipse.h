// An ellipse at any angle: points 0 and 1 are the ends of its major axis, the distance of points 2 and 3
// its minor axis. Two creation clicks make points 0 and 1 only, so an ellipse gets its minor axis from
// XML; with fewer than four points it is not drawn. Picked and dragged like the axis-parallel ellipse of
// the box of points 0 and 1 (edge handles and outline band). Base XML.
#pragma once

#include "annotation/general/shapes/TwoClickShape.h"

namespace mervok::tarn::annotation {

class CAnnotationFreeEllipse : public CEllipseShape {
public:
    CAnnotationFreeEllipse() : CEllipseShape("TA_ANNO_FREEELLIPSE") {}

    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Points 0 and 1 at the same place give no direction: nothing is drawn.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
