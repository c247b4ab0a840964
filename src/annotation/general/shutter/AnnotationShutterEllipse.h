// A shutter that leaves the axis-aligned ellipse inscribed in the rectangle of two points uncovered.
#pragma once

#include "annotation/general/shutter/ShutterAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationShutterEllipse : public CShutterAnnotation {
public:
    CAnnotationShutterEllipse() : CShutterAnnotation("TA_ANNO_SHUTTER_ELLIPSE") {}
    CAnnotationShutterEllipse(const CAnnotationShutterEllipse&) = default;

    // The four edge handles, then the band just outside the outline; never a corner code.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Two clicks place the opposite corners of the ellipse's rectangle.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // While being created the second corner follows the pointer; otherwise the base hover handling.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;

protected:
    std::size_t MinimumPoints() const override { return 2; }
    graphics::Path ShapePath(const std::vector<POINT>& screen) const override;
    void DrawOutline(graphics::Canvas& canvas, const graphics::Pen& pen,
                     const std::vector<POINT>& screen) const override;
    // The four edge handles in every state but idle and being created.
    std::vector<POINT> Handles(const std::vector<POINT>& screen) const override;
};

} // namespace mervok::tarn::annotation
