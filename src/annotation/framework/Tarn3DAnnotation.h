// The base of the annotations whose points live in patient space (millimetres): the 3D point, distance,
// angle, ray, sphere and 3D spine-level tools. Its points pass through the image's patient conversions;
// on an image without them (the burn overlay) a 3D annotation can be read and written but gains no points
// and draws nothing. The 2D point setters of the base do nothing here.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CTarn3DAnnotation : public CTarnAnnotation {
public:
    explicit CTarn3DAnnotation(std::string typeName);
    CTarn3DAnnotation(const CTarn3DAnnotation& source) = default;
    ~CTarn3DAnnotation() override = default;

    // Throws Exception "Not a 3D Point" when the image cannot convert to patient coordinates.
    void AddScreenPoint(CTarnImage& image, int x, int y) override;
    void AddPoint(POINT point) override;
    // Throws Exception "Not a 3D Point" when the image cannot convert to patient coordinates.
    void SetScreenPoints(CTarnImage& image, std::vector<POINT> screenPoints) override;
    void SetPoints(const std::vector<POINT>& points) override;
    void SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint) override;
    void SetPoint(std::size_t index, POINT point) override;
    bool Is3D() const override { return true; }
    void BeginDrag(CTarnImage& image, POINT screenPoint, int hitCode) override;
    void EndDrag(bool commit) override;
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    // 0 unless at least one 3D point was read.
    int FromXML(xmlcc::ElementPtr element) override;

    // 66.
    virtual void AddPoint3D(const CVector3& point);
    virtual void SetPoints3D(const std::vector<CVector3>& points);
    // Replaces point index below the count, appends at the count, ignores a larger index.
    virtual void SetPoint3D(std::size_t index, const CVector3& point);

    void Offset3D(double dx, double dy, double dz);
    const std::vector<CVector3>& GetPoints3D() const { return m_points3d; }
    CVector3 GetLastDragPoint3D() const { return m_lastDragPoint3d; }

protected:
    std::vector<CVector3> m_points3d;
    CVector3 m_lastDragPoint3d;
};

} // namespace mervok::tarn::annotation
