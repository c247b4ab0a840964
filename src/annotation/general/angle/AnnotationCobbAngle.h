// The angle between two separately drawn lines (end plates of the spine), taken where the lines, extended,
// meet. A fifth point, the label point, carries the text and chooses the angle or its reflex; a small X
// marks the intersection and a dashed arc around it runs through the label point.
#pragma once

#include "annotation/general/angle/AngleTool.h"

namespace mervok::tarn::annotation {

class CAnnotationCobbangle : public CAngleTool {
public:
    static constexpr int kHitLine = kHitBody;

    CAnnotationCobbangle() : CAngleTool("TA_ANNO_COBBANGLE", 5, {{Segment{0, 1}, Segment{2, 3}}}) {}
    CAnnotationCobbangle(const CAnnotationCobbangle&) = default;

    // Five clicks: the first line (two), the second line (two), the label point.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Leaves the region empty: the whole view is redrawn.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    double GetValue(CTarnImage& image) override;

private:
    // Set once the first line is finished, so the next click starts the second line.
    bool m_secondLine = false;
};

} // namespace mervok::tarn::annotation
