// The angle at a vertex between two arms, in degrees. A fourth point, the label point, chooses the angle
// between the arms (label inside them) or its reflex (outside), sets the radius of the dashed arc through
// it and anchors the text.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/general/angle/AngleDrawing.h"

namespace mervok::tarn::annotation {

class CAnnotationAngle : public CTarnAnnotation {
public:
    static constexpr int kHitArm = 1;
    // The arrow heads at the arc's ends do not grow with the pen.
    static constexpr double kArrowHeadSize = 15.0;

    CAnnotationAngle() : CTarnAnnotation("TA_ANNO_ANGLE") {}
    CAnnotationAngle(const CAnnotationAngle&) = default;

    void SaveState() override { m_labelSize.Save(); }
    void RestoreState() override { m_labelSize.Restore(); }
    // The base's code when it has one, else 1 within 5 screen pixels of an arm.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Four clicks: vertex, first arm, second arm, label point.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // Refuses an element with other than four points.
    int FromXML(xmlcc::ElementPtr element) override;
    // Degrees between the arms, or its reflex when the label point lies outside them.
    double GetValue(CTarnImage& image) override;

    graphics::SizeF GetLabelSize() const { return m_labelSize.current; }

private:
    LabelSizeState m_labelSize;
};

} // namespace mervok::tarn::annotation
