// A shutter that leaves a closed polygon uncovered, drawn by moving the pointer with the button held.
#pragma once

#include "annotation/general/shutter/ShutterAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationShutterFreehand : public CShutterAnnotation {
public:
    CAnnotationShutterFreehand() : CShutterAnnotation("TA_ANNO_SHUTTER_FREEHAND") {}
    CAnnotationShutterFreehand(const CAnnotationShutterFreehand&) = default;

    // Through the freehand filter: a point in line with the last two replaces the last, one too close to
    // it is dropped.
    void AddPoint(POINT point) override;
    // Exactly the base hit test: single points only.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // While being created the press adds the pointer.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // While being created the release ends creation.
    bool OnLButtonUp(CTarnImage& image, POINT screenPoint) override;
    // While being created every move adds the pointer.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;

protected:
    std::size_t MinimumPoints() const override { return 1; }
    graphics::Path ShapePath(const std::vector<POINT>& screen) const override;
    void DrawOutline(graphics::Canvas& canvas, const graphics::Pen& pen,
                     const std::vector<POINT>& screen) const override;
    // Every vertex, only while dragged.
    std::vector<POINT> Handles(const std::vector<POINT>& screen) const override;
};

} // namespace mervok::tarn::annotation
