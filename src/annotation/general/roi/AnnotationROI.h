// An elliptical region of interest: the ellipse in the box of points 0 and 1 (as given, not sorted) and
// the pixel statistics inside it as a text whose top-left corner is point 2 (the label point). The text is
// cached until the region changes; an image that cannot answer gives the "N/A" text on every draw.
// Base XML: the statistics are never stored.
#pragma once

#include "annotation/general/roi/RoiAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationROI : public CRoiAnnotation {
public:
    static constexpr int kHitLabel = 106;

    CAnnotationROI() : CRoiAnnotation("TA_ANNO_ROI") {}
    CAnnotationROI(const CAnnotationROI&) = default;

    // Marks the statistics stale; the label point (index 2) instead moves by the pointer's movement since
    // the last drag point and leaves them clean.
    void SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint) override;
    // 102..105 for the edge handles, 1 inside the ellipse, 106 in the label rectangle, else 0.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // First click: both corners and the label point at the click; second click: the moving corner there,
    // the label point at the box's bottom-right corner, idle.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    // A region without a label point gets one at its box's bottom-right corner.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Empties the region: the label can be anywhere.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

private:
    // Point 1 at the click and the label point at the bottom-right corner of the box.
    void PlaceCornerAndLabel(CTarnImage& image, POINT screenPoint);
    std::string StatisticsText(CTarnImage& image);
};

} // namespace mervok::tarn::annotation
