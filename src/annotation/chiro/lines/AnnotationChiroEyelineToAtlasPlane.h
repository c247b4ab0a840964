// The angle between an eye line (points 0, 1) and the plane line of the atlas (points 2, 3) on a lateral
// film: a perpendicular dropped from the middle of the eye line onto the extended atlas line, and the two
// angles it makes there, the angle at point 2's side and its supplement at point 3's.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroEyelineToAtlasPlane : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_CLEAR_EYELINE_TO_ATLAS_PLANE";

    CAnnotationChiroEyelineToAtlasPlane() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroEyelineToAtlasPlane(const CAnnotationChiroEyelineToAtlasPlane&) = default;

    // Four clicks; the fourth ends the creation.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Only the four handles move.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    // A line of zero length has no direction: its angles are not printed.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
