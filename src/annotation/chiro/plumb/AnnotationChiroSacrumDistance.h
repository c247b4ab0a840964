// The sideways distances of T12, C7 and C1 from a plumb line through a point on the sacrum, printed in a
// report box. Points: 0 the sacral point (the plumb line is the vertical through it), 1 T12, 2 C7, 3 C1,
// 4 the report box's top-left corner.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

#include <vector>

namespace mervok::tarn::annotation {

class CAnnotationChiroSacrumDistance : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_SACRUM_DISTANCE";

    CAnnotationChiroSacrumDistance() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroSacrumDistance(const CAnnotationChiroSacrumDistance&) = default;

    // Five clicks: the four measured points, then the report corner, which leaves the tool dragged.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // F or f reverses the sign convention.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // Only the five handles move.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;
    // C1, C7, T12 as the last computation left them; zero before any.
    std::vector<double> GetResults() const override;

    // The three signed distances from the image points: true in millimetres, false in pixels. Fewer than
    // four points change nothing (true).
    bool ComputeDistances(CTarnImage& image);

    bool IsFlipped() const { return m_flipped; }

private:
    double m_t12 = 0.0;
    double m_c7 = 0.0;
    double m_c1 = 0.0;
    bool m_flipped = false;
};

} // namespace mervok::tarn::annotation
