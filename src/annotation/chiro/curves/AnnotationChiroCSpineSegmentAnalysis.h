// The cervical segment analysis: a chain of vertebral segments (pairs of points), the ideal arc of a set
// angle drawn dashed from the last point up to the level of the first, and the horizontal offset between
// the first and last points.
#pragma once

#include "annotation/chiro/curves/CervicalIdealAngle.h"
#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolDrawing.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroCSpineSegmentAnalysis : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_C_SPINE_SEGMENT_ANALYSIS";
    // Six segments are placed by mouse.
    static constexpr std::size_t kCreatedPoints = 12;

    CAnnotationChiroCSpineSegmentAnalysis() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroCSpineSegmentAnalysis(const CAnnotationChiroCSpineSegmentAnalysis&) = default;

    // Twelve clicks place the points, each new point following the pointer.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // Plus and minus change the ideal angle by 1 degree within 35..50.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;

    double GetIdealAngle() const { return m_idealAngle.degrees; }

private:
    void DrawIdealArcAndOffset(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style);

    CervicalIdealAngle m_idealAngle;
};

} // namespace mervok::tarn::annotation
