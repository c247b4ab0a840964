// The base of the outline shapes made by two clicks: the first puts both defining points at the click,
// point 1 follows the pointer, the second click fixes it and the shape rests. The ellipse shapes among
// them also share the ellipse's drag by edges and body.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CTwoClickShape : public CTarnAnnotation {
public:
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;

protected:
    using CTarnAnnotation::CTarnAnnotation;
};

// The axis-parallel ellipse and the free ellipse: dragged by the edge handles 102..105 of the box of points
// 0 and 1 or by the body, which moves every point.
class CEllipseShape : public CTwoClickShape {
public:
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    bool IsDragSized() const override { return true; }

protected:
    using CTwoClickShape::CTwoClickShape;
};

} // namespace mervok::tarn::annotation
