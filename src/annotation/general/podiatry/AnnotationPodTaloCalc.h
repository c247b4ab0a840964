// The talocalcaneal angle. Points: 0 and 1 the calcaneal line, 2 and 3, 4 and 5 two pairs across the talus.
// Draws both lines extended; its value is the angle at their crossing.
#pragma once

#include "annotation/general/podiatry/PodiatryTool.h"

namespace mervok::tarn::annotation {

class CAnnotationPodTaloCalc : public CPodiatryTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_POD_TALOCALC";
    static constexpr std::size_t kPoints = 6;

    CAnnotationPodTaloCalc() : CPodiatryTool(kTypeName, kPoints) {}
    CAnnotationPodTaloCalc(const CAnnotationPodTaloCalc&) = default;

    // Degrees at the crossing between the talar axis and the line, not folded; 0 unless the tool has its
    // six points, and 0 when the two lines are parallel (they make no angle).
    double GetValue(CTarnImage& image) override;

protected:
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                    const std::vector<POINT>& screen) override;
};

} // namespace mervok::tarn::annotation
