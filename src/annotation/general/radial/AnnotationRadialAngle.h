// A cross of two lines through a centre, laid with 50 mm arms by one click, labelled with the angle between
// the lines and its supplement. Points: 0 centre, 1 and 2 the ends of the first line, 3 and 4 the ends of
// the second. Moving an end keeps the opposite end on the same line through the centre, at its length.
#pragma once

#include "annotation/general/radial/RadialFigure.h"

namespace mervok::tarn::annotation {

class CAnnotationRadialAngle : public CRadialFigure {
public:
    CAnnotationRadialAngle() : CRadialFigure("TA_ANNO_RADIALANGLE", 5, {{1, 2}, {3, 4}}, 1) {}
    CAnnotationRadialAngle(const CAnnotationRadialAngle&) = default;

    // Index 0 moves the whole figure; an end drags its opposite end round with it.
    void SetPoint(std::size_t index, POINT point) override;
    // "[angle/supplement]" in degrees.
    std::string ValueText(CTarnImage& image) const override;

protected:
    void LayFigure(CTarnImage& image, POINT screenClick) override;
};

} // namespace mervok::tarn::annotation
