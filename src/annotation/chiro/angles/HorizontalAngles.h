// Two two-point angle tools measured against the horizontal of the film: the line through two landmarks
// drawn across the whole image, and the perpendicular to the segment between two landmarks through the
// first one. Both label their angle to the horizontal, 0 to 90 degrees.
#pragma once

#include "annotation/general/shapes/AnnotationLine.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroHorizontalAngle : public CAnnotationLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_HORIZONTALANGLE";

    CAnnotationChiroHorizontalAngle() { m_type = kTypeName; }
    CAnnotationChiroHorizontalAngle(const CAnnotationChiroHorizontalAngle&) = default;

    // Two landmarks in the same place give no direction: no angle is printed for them.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

class CAnnotationChiroHorizontalOrthogonalAngle : public CAnnotationLine {
public:
    // Written without an underscore between CHIRO and HORIZONTAL; the factory reads both spellings.
    static constexpr const char* kTypeName = "TA_ANNO_CHIROHORIZONTALORTHOGONALANGLE";

    CAnnotationChiroHorizontalOrthogonalAngle() { m_type = kTypeName; }
    CAnnotationChiroHorizontalOrthogonalAngle(const CAnnotationChiroHorizontalOrthogonalAngle&) = default;

    // Measured on the screen points, as it is drawn.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
