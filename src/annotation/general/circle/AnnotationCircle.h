// A circle fitted through three clicked points, labelled with its radius beside the chord of the first and
// last points, on the side away from the middle point.
#pragma once

#include "annotation/general/circle/CircleFigure.h"

namespace mervok::tarn::annotation {

class CAnnotationCircle : public CCircleFigure {
public:
    CAnnotationCircle() : CCircleFigure("TA_ANNO_CIRCLE", 3) {}
    CAnnotationCircle(const CAnnotationCircle&) = default;

    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // A fourth point is dropped for good before drawing.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;

protected:
    // Three collinear points fit no circle: then only the point marks are drawn.
    void DrawCircle(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                    const std::vector<POINT>& screen) override;
};

} // namespace mervok::tarn::annotation
