// The ORTHO lateral atlas line: the five clicks of the spinous figure, whose axis runs from the midpoint of
// the last pair towards the group's point and ends on the image's upper-cervical PL line when there is one.
// The ORTHO report reads its offset (mm) and direction.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroORTHOLA : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_ORTHO_LA";

    CAnnotationChiroORTHOLA() : CTarnAnnotation(kTypeName) {}

    bool IsAnalysisMember() const override { return true; }
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // While being created the last point follows the pointer.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The line redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    double GetValue(CTarnImage& image) override;
    CVector3 GetDirection() const override;
};

} // namespace mervok::tarn::annotation
