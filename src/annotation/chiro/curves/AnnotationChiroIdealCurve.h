// The ideal curve: a template arc of a set angle and radius placed at one clicked point, turned, widened,
// narrowed and mirrored by keys, labelled with its angle.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/WinRect.h"
#include "graphics/Pen.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroIdealCurve : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_IDEAL_CURVE";
    // The radius that is replaced by the standard radius at the first drawing.
    static constexpr double kUnknownRadius = -1.0;
    // The standard radius of the template arc, four inches in millimetres.
    static constexpr double kStandardRadius = 101.6;

    explicit CAnnotationChiroIdealCurve(double radius) : CTarnAnnotation(kTypeName), m_radius(radius) {}
    CAnnotationChiroIdealCurve(const CAnnotationChiroIdealCurve&) = default;

    // While created, the first click places the centre and ends creation.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Plus and minus change the radius by 2 mm (never below 1), the brackets the angle by 1 degree within
    // 35..50, comma and period the turn by 1 degree, F mirrors the arc.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    // A value that is not a number refuses the whole element.
    int FromXML(xmlcc::ElementPtr element) override;

    double GetRadius() const { return m_radius; }
    double GetTheta() const { return m_theta; }
    double GetPhi() const { return m_phi; }
    bool IsFlipped() const { return m_flipped; }
    const RECT& GetArcBox() const { return m_arcBox; }

private:
    void DrawArc(CTarnImage& image, graphics::Canvas& canvas, const graphics::Pen& pen, POINT screenCentre);

    double m_radius;
    double m_theta = 45.0;
    double m_phi = 0.0;
    bool m_flipped = false;
    RECT m_arcBox;
};

} // namespace mervok::tarn::annotation
