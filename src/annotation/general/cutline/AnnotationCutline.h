// A cut line: a dashed line between two points, labelled at both ends with the number of the image the line
// refers to. It exists to be drawn: it is never picked (its hit test never hits) and never saved with the
// user's annotations. The image number travels in the XML child "imgnum".
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationCutline : public CTarnAnnotation {
public:
    static constexpr ArgbColor kLineColor = 0xFF008000;
    static constexpr ArgbColor kLabelColor = 0xFF9ACD32;
    static constexpr ArgbColor kTextModeColor = 0xFFFFFFFF;

    CAnnotationCutline() : CTarnAnnotation("TA_ANNO_CUTLINE") {}
    CAnnotationCutline(const CAnnotationCutline&) = default;

    int GetImageNumber() const { return m_imageNumber; }

    // Always 0.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // The two-click creation of the plain line.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // The base hover handling, which never changes anything since nothing is ever hit.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // With exactly two points: the dashed line in fixed colours, whatever the colour set, beginning just
    // beyond a label of the image number at each end.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Everything is redrawn: the region becomes empty when the points convert.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    // Reads "imgnum" (a missing child or attribute keeps the number), then the base part.
    int FromXML(xmlcc::ElementPtr element) override;
    bool IsSavable() const override { return false; }

private:
    int m_imageNumber = 0;
};

} // namespace mervok::tarn::annotation
