// A circle given by its centre and a rim point, labelled with its diameter ten pixels right of the circle.
#pragma once

#include "annotation/general/circle/CircleFigure.h"

namespace mervok::tarn::annotation {

class CAnnotationRadialCircle : public CCircleFigure {
public:
    CAnnotationRadialCircle() : CCircleFigure("TA_ANNO_RADIAL_CIRCLE", 2) {}
    CAnnotationRadialCircle(const CAnnotationRadialCircle&) = default;

    // The first click places the centre and a moving rim point, the second fixes the rim point.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;

protected:
    void DrawCircle(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                    const std::vector<POINT>& screen) override;
};

} // namespace mervok::tarn::annotation
