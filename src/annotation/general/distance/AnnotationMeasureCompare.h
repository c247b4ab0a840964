// Two distances that share a vertex, from point 0 to point 1 and from point 2 to point 1: arrow heads on
// the outer points, a square on the vertex and a length label at the middle of each (undrawn) segment.
// While idle with unequal lengths only the longer one is labelled.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "graphics/Types.h"

namespace mervok::tarn::annotation {

class CAnnotationMeasureCompare : public CTarnAnnotation {
public:
    CAnnotationMeasureCompare() : CTarnAnnotation("TA_ANNO_MEASURE_COMPARE") {}
    CAnnotationMeasureCompare(const CAnnotationMeasureCompare&) = default;

    void SaveState() override;
    void RestoreState() override;
    // Three clicks: first outer point (with the vertex following the pointer), vertex, second outer point.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

    // Screen pixels, as the last draw left them: the label of segment 0-1 (or of the only label shown) and
    // of segment 1-2.
    const graphics::RectF& GetLabelRect(int index) const { return m_labels[index]; }

private:
    graphics::RectF m_labels[2];
    graphics::RectF m_savedLabels[2];
};

} // namespace mervok::tarn::annotation
