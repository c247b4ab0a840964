// An angle whose vertex is the centre of the femoral head, with the circle of the head through a rim point,
// labelled with the angle and the radius, circumference and area of the circle. Points: 0 the centre,
// 1 and 2 the arm ends, 3 a rim point (it also chooses between the angle and its reflex), 4 the label
// anchor, which the first drawing of a four-point figure appends.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolFrame.h"

#include <string>

namespace mervok::tarn::annotation {

class CAnnotationFemoralHeadMeasurement : public CTarnAnnotation {
public:
    static constexpr int kHitArm = 1;
    static constexpr int kHitLabel = kHitHandle + 4;

    CAnnotationFemoralHeadMeasurement() : CTarnAnnotation("TA_ANNO_FEMORALHEADMEASUREMENT") {}
    CAnnotationFemoralHeadMeasurement(const CAnnotationFemoralHeadMeasurement&) = default;

    void SaveState() override { m_label.Save(); }
    void RestoreState() override { m_label.Restore(); }
    // Index 4 moves the label by the pointer's movement since the last drag point.
    void SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint) override;
    // The base codes, then 1 on an arm and 104 inside the label.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Four clicks: the centre, the two arm ends and the rim point.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // Refuses an element that does not give four or five points.
    int FromXML(xmlcc::ElementPtr element) override;
    // The angle in degrees: between the arms, or its reflex when the rim point lies outside them.
    double GetValue(CTarnImage& image) override;

    const RECT& GetLabelRect() const { return m_label.current; }

private:
    std::string LabelText(CTarnImage& image);
    // The label's top-left corner; a four-point figure also keeps it as point 4.
    graphics::PointF PlaceLabel(CTarnImage& image, const std::vector<POINT>& screen, graphics::SizeF size);

    LabelRectState m_label;
};

} // namespace mervok::tarn::annotation
