// A weight-bearing line: a vertical hangs from point 0 and the sideways offset of point 1 from it is printed
// in millimetres (or inches) and, on a second row, in tenths of an inch followed by "#s".
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroWeightLine : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_CLEAR_WEIGHT_LINE";

    CAnnotationChiroWeightLine() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroWeightLine(const CAnnotationChiroWeightLine&) = default;

    // Two clicks with a rubber-band end.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

    // The label: the offset with one decimal and its unit, then its tenths of an inch. Without a pixel
    // spacing no inch is known: the offset in pixels alone.
    std::string OffsetText(CTarnImage& image) const;
};

} // namespace mervok::tarn::annotation
