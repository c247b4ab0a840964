// A region of interest drawn freehand: points 0 to n - 2 are the closed outline, gathered like a freehand
// line, and the last point is the label point (top-left corner of the statistics text), put at the bottom-
// right corner of the outline's box when the button is released. The statistics, the body hit test and
// the leader use the outline without its last vertex (points 0 to n - 3). Base XML.
#pragma once

#include "annotation/general/roi/RoiAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationFreehandROI : public CRoiAnnotation {
public:
    static constexpr int kHitLabel = 2;

    CAnnotationFreehandROI() : CRoiAnnotation("TA_ANNO_FREEHANDROI") {}
    CAnnotationFreehandROI(const CAnnotationFreehandROI&) = default;

    void AddPoint(POINT point) override;
    // The base codes except the label point's handle, then 1 inside the shortened outline, 2 in the label
    // rectangle, else 0.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // While being created: the label point at the bottom-right of all points' box, and idle. True.
    bool OnLButtonUp(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // The label (2) moves by the pointer's movement and keeps the statistics; any other code makes them
    // stale: the body (1) moves every point, a handle its outline point.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

private:
    // Points 0 to n - 3 of the given list (empty with fewer than three).
    static std::vector<POINT> ShortenedOutline(const std::vector<POINT>& points);
    std::string StatisticsText(CTarnImage& image);
};

} // namespace mervok::tarn::annotation
