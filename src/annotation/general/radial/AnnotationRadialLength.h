// A 100 mm axis with two cross lines square to it, laid by one click and labelled with the distance between
// the cross lines along the axis. Points: 0 and 1 the upper and lower axis ends, 2-3 the first cross line,
// 4-5 the second (first end on the left as laid). The cross lines stay square to the axis when it turns.
#pragma once

#include "annotation/general/radial/RadialFigure.h"

namespace mervok::tarn::annotation {

class CAnnotationRadialLength : public CRadialFigure {
public:
    static constexpr int kHitAxis = 1;
    static constexpr int kHitFirstCrossLine = 2;
    static constexpr int kHitSecondCrossLine = 3;

    CAnnotationRadialLength() : CRadialFigure("TA_ANNO_RADIALLENGTH", 6, {{0, 1}, {2, 3}, {4, 5}}, 0) {}
    CAnnotationRadialLength(const CAnnotationRadialLength&) = default;

    // An axis end turns the cross lines with the axis; a cross-line end slides along its line.
    void SetPoint(std::size_t index, POINT point) override;
    // 1 on the axis, 2 and 3 on the cross lines, else the base codes.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // A dragged cross line moves alone; the axis moves the whole figure.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    // The cross-line separation, "%.2fmm" (pixels, "px", without a spacing).
    std::string ValueText(CTarnImage& image) const override;

protected:
    void LayFigure(CTarnImage& image, POINT screenClick) override;

private:
    void TurnWithAxis(std::size_t index, POINT point);
    void SlideCrossLineEnd(std::size_t index, POINT point);
};

} // namespace mervok::tarn::annotation
