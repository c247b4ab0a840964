// The angle between two separately drawn lines (end plates of the spine), taken where the lines, extended,
// meet. A fifth point, the label point, carries the text and chooses the angle or its reflex; a small X
// marks the intersection and a dashed arc around it runs through the label point.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/general/angle/AngleDrawing.h"

namespace mervok::tarn::annotation {

class CAnnotationCobbangle : public CTarnAnnotation {
public:
    static constexpr int kHitLine = 1;

    CAnnotationCobbangle() : CTarnAnnotation("TA_ANNO_COBBANGLE") {}
    CAnnotationCobbangle(const CAnnotationCobbangle&) = default;

    void SaveState() override { m_labelSize.Save(); }
    void RestoreState() override { m_labelSize.Restore(); }
    // The base's code when it has one, else 1 within 5 screen pixels of either line.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Five clicks: the first line (two), the second line (two), the label point.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Leaves the region empty: the whole view is redrawn.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // Refuses an element with other than five points.
    int FromXML(xmlcc::ElementPtr element) override;
    double GetValue(CTarnImage& image) override;

    graphics::SizeF GetLabelSize() const { return m_labelSize.current; }

private:
    // Set once the first line is finished, so the next click starts the second line.
    bool m_secondLine = false;
    LabelSizeState m_labelSize;
};

} // namespace mervok::tarn::annotation
