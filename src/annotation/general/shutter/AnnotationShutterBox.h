// A shutter that leaves an axis-aligned rectangle between two opposite corners uncovered.
#pragma once

#include "annotation/general/shutter/ShutterAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationShutterBox : public CShutterAnnotation {
public:
    CAnnotationShutterBox() : CShutterAnnotation("TA_ANNO_SHUTTER_BOX") {}
    CAnnotationShutterBox(const CAnnotationShutterBox&) = default;

    // The rectangle's corner and edge handles, then its edges.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Two clicks place the opposite corners.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // While being created the second corner follows the pointer; otherwise the base hover handling.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;

protected:
    std::size_t MinimumPoints() const override { return 2; }
    graphics::Path ShapePath(const std::vector<POINT>& screen) const override;
    void DrawOutline(graphics::Canvas& canvas, const graphics::Pen& pen,
                     const std::vector<POINT>& screen) const override;
    // The eight rectangle handles in every state but idle and being created.
    std::vector<POINT> Handles(const std::vector<POINT>& screen) const override;
};

} // namespace mervok::tarn::annotation
