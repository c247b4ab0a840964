// The calcaneal and talar lines of a lateral foot view. Points: 0 and 1 the reference line, 2 the far end
// of the calcaneal line (which runs from point 1), 3 and 4, 5 and 6 two pairs across the talus. Its labels
// show the calcaneal angle at point 1 and the angle of the talar axis to the reference line.
#pragma once

#include "annotation/general/podiatry/PodiatryTool.h"

namespace mervok::tarn::annotation {

class CAnnotationPodCalTal : public CPodiatryTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_POD_CALTAL";
    static constexpr std::size_t kPoints = 7;

    CAnnotationPodCalTal() : CPodiatryTool(kTypeName, kPoints) {}
    CAnnotationPodCalTal(const CAnnotationPodCalTal&) = default;

protected:
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                    const std::vector<POINT>& screen) override;
};

} // namespace mervok::tarn::annotation
