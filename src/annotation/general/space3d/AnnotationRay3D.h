// A line through the patient perpendicular to the image it was placed on: the clicked point and that
// image's normal. Other images show it where it meets them: a dot where it pierces the image nearly
// head-on, otherwise the part of it that runs inside the image's slab (the slice thickened by the slice
// thickness).
#pragma once

#include "annotation/framework/Tarn3DAnnotation.h"
#include "graphics/Pen.h"

namespace mervok::tarn::annotation {

class CAnnotationRay3D : public CTarn3DAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_RAY3D";

    CAnnotationRay3D() : CTarn3DAnnotation(kTypeName) {}
    CAnnotationRay3D(const CAnnotationRay3D&) = default;

    // 1 within 4 screen pixels of the ray's point, else 0 (also without a point); a drag moves the point.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // While being created: takes the image's plane and the clicked point and rests; abandons the ray
    // (state 5) when the image has no plane or the click no patient position. True.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The 3D base part and the children "planeOX", "planeOY" and "planePos".
    int ToXML(xmlcc::ElementPtr& element) override;
    // Missing children and attributes keep the current values.
    int FromXML(xmlcc::ElementPtr element) override;

    const CVector3& GetPlaneRow() const { return m_planeOX; }
    const CVector3& GetPlaneColumn() const { return m_planeOY; }
    const CVector3& GetPlanePosition() const { return m_planePos; }
    void SetPlane(const CVector3& row, const CVector3& column, const CVector3& position);

private:
    // The part of the ray inside the image's slab, drawn as a line; nothing where it misses the slab.
    void DrawSlabCrossing(CTarnImage& image, graphics::Canvas& canvas, const graphics::Pen& pen,
                          const CVector3& direction, const CVector3& row, const CVector3& column,
                          const CVector3& position, double thickness);

    CVector3 m_planeOX;  // row direction of the image the ray was placed on
    CVector3 m_planeOY;  // its column direction
    CVector3 m_planePos; // its position
};

} // namespace mervok::tarn::annotation
