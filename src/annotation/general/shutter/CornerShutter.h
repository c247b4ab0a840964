// The shutters whose shape lies in the rectangle of two opposite corners: the rectangle itself or the
// ellipse inscribed in it. Both are created by two clicks, the second corner following the pointer in
// between; they differ in their shape, handles, hit test and drag.
#pragma once

#include "annotation/general/shutter/ShutterAnnotation.h"

namespace mervok::tarn::annotation {

class CCornerShutter : public CShutterAnnotation {
public:
    enum class Shape { Rectangle, Ellipse };

    // Rectangle: the corner and edge handles (100..107), then the edges. Ellipse: the four edge handles
    // (102..105), then the band just outside the outline; never a corner code.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // While being created the second corner follows the pointer; otherwise the base hover handling.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;

protected:
    CCornerShutter(std::string typeName, Shape shape) : CShutterAnnotation(std::move(typeName)), m_shape(shape) {}
    CCornerShutter(const CCornerShutter&) = default;

    std::size_t MinimumPoints() const override { return 2; }
    graphics::Path ShapePath(const std::vector<POINT>& screen) const override;
    void DrawOutline(graphics::Canvas& canvas, const graphics::Pen& pen,
                     const std::vector<POINT>& screen) const override;
    // The eight rectangle or four ellipse handles in every state but idle and being created.
    std::vector<POINT> Handles(const std::vector<POINT>& screen) const override;

private:
    Shape m_shape;
};

} // namespace mervok::tarn::annotation
