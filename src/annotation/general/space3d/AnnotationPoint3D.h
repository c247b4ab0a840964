// A point in patient space marked by a translucent circle that shrinks with the distance of the viewed
// image plane from the point: its radius on an image is the tool's radius minus that distance, so it
// shows only on the slices within the radius.
#pragma once

#include "annotation/framework/Tarn3DAnnotation.h"

#include <optional>

namespace mervok::tarn::annotation {

class CAnnotationPoint3D : public CTarn3DAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_POINT3D";
    static constexpr float kDefaultRadius = 10.0f;

    CAnnotationPoint3D() : CTarn3DAnnotation(kTypeName) {}
    CAnnotationPoint3D(const CAnnotationPoint3D&) = default;

    // 1 when the circle shows on the image and the pointer lies within it, else 0: a drag always moves
    // the point.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // The first click places the point; a click without a patient position abandons the tool (state 5).
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The 3D base part and the child "radius" with its "value".
    int ToXML(xmlcc::ElementPtr& element) override;
    // A missing "radius" keeps the current radius.
    int FromXML(xmlcc::ElementPtr element) override;

    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }

private:
    // The circle's radius in screen pixels on an image whose plane lies the distance (mm) from the point;
    // none when the circle does not show there.
    std::optional<double> ScreenRadius(CTarnImage& image, double planeDistance) const;

    float m_radius = kDefaultRadius; // millimetres
};

} // namespace mervok::tarn::annotation
