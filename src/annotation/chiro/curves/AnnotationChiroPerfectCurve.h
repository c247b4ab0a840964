// The perfect curve: the arc of the circle through three clicked points, from the first to the last point,
// labelled with its radius.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroPerfectCurve : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_PERFECT_CURVE";

    CAnnotationChiroPerfectCurve() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroPerfectCurve(const CAnnotationChiroPerfectCurve&) = default;

    // Three clicks place the points, each new point following the pointer; a click on a curve that already
    // holds more than three points gives it up.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // The handles, and with exactly three points that lie on a circle its centre cross, the arc and the radius.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
