// The angle between the long axes of two bones, as for the intermetatarsal angle of the foot. Each axis
// runs through the midpoints of two pairs of points placed across the bone's shaft: points 0-1 and 2-3 for
// the first bone, 4-5 and 6-7 for the second. Both axes are drawn far beyond the bones and the angle
// between them is labelled halfway between their midpoints. Its XML is the base form.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationIMAngle : public CTarnAnnotation {
public:
    static constexpr std::size_t kPointCount = 8;

    CAnnotationIMAngle() : CTarnAnnotation("TA_ANNO_IMANGLE") {}
    CAnnotationIMAngle(const CAnnotationIMAngle&) = default;

    // While being created each click appends a point: false for the first seven, the eighth makes it idle
    // (true); with all eight present a click only gives true. Otherwise the base handling.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Handles on every point; from four points the first axis, with eight the second and the unfolded angle.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Everything is redrawn: the region becomes empty when the points convert.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The angle between the segments 0-1 and 2-3 folded to 0..90 degrees; 0 with fewer than four points.
    double GetValue(CTarnImage& image) override;
};

} // namespace mervok::tarn::annotation
