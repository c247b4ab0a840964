// A sphere in patient space, given by its centre and a point on its surface, that reports the pixel
// statistics of its volume over the series. Each image shows the circle in which the sphere, taken as a
// cone of linearly shrinking radius, meets it, with a dashed radius to the rim and the statistics at the
// rim. Points: 0 the centre, 1 the surface point, 2 the label anchor. It is never saved with the image's
// annotations.
#pragma once

#include "annotation/framework/Tarn3DAnnotation.h"
#include "annotation/framework/ToolFrame.h"

#include <string>

namespace mervok::tarn::annotation {

struct SphereStatistics;

class CAnnotationROI3D : public CTarn3DAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_ROI3D";
    static constexpr int kHitCircle = 1;
    static constexpr int kHitSurface = kHitHandle + 1;
    // Whether a new region's text begins with its radius and volume.
    static constexpr bool kShowRadiusAndVolume = true;

    CAnnotationROI3D() : CTarn3DAnnotation(kTypeName) {}
    CAnnotationROI3D(const CAnnotationROI3D&) = default;

    void SaveState() override { m_label.Save(); }
    void RestoreState() override { m_label.Restore(); }
    // 101 near the rim point the radius is drawn to, 1 on the drawn circle, else 0.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    void SetStatsDirty() override { m_statsStale = true; }
    // The first click places the centre, the surface point and the label anchor; the second fixes the
    // surface point and rests. A first click without a patient position abandons the region (state 5).
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // While being created the surface point follows the pointer.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // The 3D base's drag; moving the centre or the surface point makes the statistics stale.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;
    bool IsSavable() const override { return false; }

    bool ShowsRadiusAndVolume() const { return m_showRadiusAndVolume; }
    void SetShowRadiusAndVolume(bool show) { m_showRadiusAndVolume = show; }
    const RECT& GetLabelRect() const { return m_label.current; }
    const std::string& GetStatisticsText() const { return m_statsText; }
    bool AreStatsStale() const { return m_statsStale; }

private:
    // R = |P1 - P0| in millimetres (single precision).
    float SphereRadius() const;
    // The label anchor below and right of both the pointer and the centre.
    void PlaceLabelAnchor(CTarnImage& image, POINT pointer);
    // The text for the image's statistics of the sphere; kept for later drawings once computed.
    std::string StatisticsText(CTarnImage& image);
    std::string ComposeText(CTarnImage& image, const SphereStatistics& statistics) const;

    bool m_showRadiusAndVolume = kShowRadiusAndVolume;
    LabelRectState m_label;
    std::string m_statsText;
    bool m_statsStale = true;
};

} // namespace mervok::tarn::annotation
