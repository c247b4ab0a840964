// The lesser-tarsus axis: two pairs of points across the lesser tarsus (0 and 1, 2 and 3), drawn as the
// extended line through their midpoints. The forefoot tool and the report read its direction.
#pragma once

#include "annotation/general/podiatry/PodiatryTool.h"

namespace mervok::tarn::annotation {

class CAnnotationPodLT : public CPodiatryTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_POD_LT";
    static constexpr std::size_t kPoints = 4;

    CAnnotationPodLT() : CPodiatryTool(kTypeName, kPoints) {}
    CAnnotationPodLT(const CAnnotationPodLT&) = default;

    bool IsAnalysisMember() const override { return true; }
    // mid(point 0, point 1) - mid(point 2, point 3) in image pixels, not normalised; the zero vector
    // without the four points.
    CVector3 GetDirection() const override;

protected:
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                    const std::vector<POINT>& screen) override;
};

} // namespace mervok::tarn::annotation
