// The rectangle the box and the print region share: two opposite corners as given, eight handles, created
// by two clicks, dragged by corners, edges or an edge for the whole box. Base XML.
#pragma once

#include "annotation/general/shapes/TwoClickShape.h"

namespace mervok::tarn::annotation {

class CBoxShape : public CTwoClickShape {
public:
    // 100/101 for the corners, 102..107 for the other handles, 1 near an edge, else 0.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    // The rectangle, with eight handle squares in every state but idle and being created.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    bool IsDragSized() const override { return true; }

protected:
    using CTwoClickShape::CTwoClickShape;
};

} // namespace mervok::tarn::annotation
