// A least-squares line through any even number of landmarks, taken in pairs (the two sides of each
// vertebra): by default x regressed on y, a near-vertical centre line. Drawn across the whole image with a
// cross at two points of the line.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroCenterLine : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_CENTERLINE";
    // Every new centre line regresses x on y.
    static constexpr bool s_bDefaultVertical = true;
    static constexpr KeyCode kKeyComma = 188;
    static constexpr KeyCode kKeyPeriod = 190;

    CAnnotationChiroCenterLine() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroCenterLine(const CAnnotationChiroCenterLine&) = default;

    bool IsOpenEnded() const override { return true; }
    // Ends creation, dropping an unpaired last point.
    void FinishCreation() override;
    // Each click while being created adds the point it converts to; a click the image cannot convert adds
    // nothing.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Escape ends creation; comma and full stop switch the regression, in any state.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form, then the child "vertical" with "value" "Y" or "N".
    int ToXML(xmlcc::ElementPtr& element) override;
    // "vertical" "Y" in any case regresses x on y, any other value y on x; without it the default stays.
    int FromXML(xmlcc::ElementPtr element) override;
    // The sum of the pairs' directions turned by a right angle, normalised; zero with fewer than 2 points.
    CVector3 GetDirection() const override;

    bool IsVertical() const { return m_bVertical; }

private:
    bool m_bVertical = s_bDefaultVertical;
};

} // namespace mervok::tarn::annotation
