// The veterinary heart-score construction: two measured segments (points 0-1 and 2-3) and a reference
// segment (4 towards 5). Both measured lengths are laid off perpendicular to the reference at three and
// four sevenths of it, so the reader compares them with the reference by eye. No number, no text; its XML
// is the base form.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationVetVHS : public CTarnAnnotation {
public:
    static constexpr std::size_t kPointCount = 6;
    // The reference segment is divided into this many units; the perpendiculars stand at units 3 and 4.
    static constexpr double kReferenceUnits = 7.0;

    CAnnotationVetVHS() : CTarnAnnotation("TA_ANNO_VETVHS") {}
    CAnnotationVetVHS(const CAnnotationVetVHS&) = default;

    // Exactly the base hit test: only single points are picked, never a segment.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Six clicks, each fixing the point that followed the pointer; the sixth makes it idle.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // While being created the last point follows the pointer; otherwise the base hover handling.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Everything is redrawn: the region becomes empty when the points convert.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
