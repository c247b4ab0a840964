// The midlines of two structures from ten points and how far each deviates from a right angle to a
// reference line. Each structure has a base line along a border (points 0, 1 and 4, 5) and two depth points
// (2, 3 and 6, 7); the perpendiculars raised at the base line's ends to those depths are its rungs, and the
// line through the rungs' middles is its midline. Points 8, 9 are the reference line. The first value is
// printed at point 2, the second at point 6.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

#include <optional>

namespace mervok::tarn::annotation {

// The rungs of one structure: G ends the rung at the base line's first point, K the one at its second;
// the midline runs from the middle of the second rung (b) through the middle of the first (a).
struct BlairRungs {
    POINT g;
    POINT k;
    POINT a;
    POINT b;
    CVector3 midline; // unit vector from b to a; zero when the two middles coincide
};

// The rungs on the base line (first, second) with the depth points (depthFirst, depthSecond). None for a
// base line of length 0, which has no normal.
std::optional<BlairRungs> BuildBlairRungs(POINT first, POINT second, POINT depthFirst, POINT depthSecond);

class CAnnotationChiroBlairUpperCervical : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_BLAIR_UPPER_CERVICAL";

    CAnnotationChiroBlairUpperCervical() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroBlairUpperCervical(const CAnnotationChiroBlairUpperCervical&) = default;

    // Ten clicks with a moving last point; the tenth leaves the tool dragged, so the values show at once.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
