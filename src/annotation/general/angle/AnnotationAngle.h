// The angle at a vertex between two arms, in degrees. A fourth point, the label point, chooses the angle
// between the arms (label inside them) or its reflex (outside), sets the radius of the dashed arc through
// it and anchors the text.
#pragma once

#include "annotation/general/angle/AngleTool.h"

namespace mervok::tarn::annotation {

class CAnnotationAngle : public CAngleTool {
public:
    static constexpr int kHitArm = kHitBody;
    // The arrow heads at the arc's ends do not grow with the pen.
    static constexpr double kArrowHeadSize = 15.0;

    CAnnotationAngle() : CAngleTool("TA_ANNO_ANGLE", 4, {{Segment{0, 1}, Segment{0, 2}}}) {}
    CAnnotationAngle(const CAnnotationAngle&) = default;

    // Four clicks: vertex, first arm, second arm, label point.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // Degrees between the arms, or its reflex when the label point lies outside them.
    double GetValue(CTarnImage& image) override;
};

} // namespace mervok::tarn::annotation
