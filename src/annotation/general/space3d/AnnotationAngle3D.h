// The angle at a vertex between two points in patient space (0 to 180 degrees), labelled at each of its
// points that lies on the viewed image plane.
#pragma once

#include "annotation/framework/Tarn3DAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationAngle3D : public CTarn3DAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_ANGLE3D";

    CAnnotationAngle3D() : CTarn3DAnnotation(kTypeName) {}
    CAnnotationAngle3D(const CAnnotationAngle3D&) = default;

    // Three clicks: the vertex, then the ends of the two arms. A click without a patient position abandons
    // the tool (state 5).
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

    // Degrees between the arms at the vertex; 0 without the three points.
    double GetAngle() const;
};

} // namespace mervok::tarn::annotation
