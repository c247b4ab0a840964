// The metatarsal parabola: three points on it (0 and 1 the heads of the first and second metatarsals).
// Marked with an X on each point; while hovered or dragged, two arms from the middle point through the
// outer ones.
#pragma once

#include "annotation/general/podiatry/PodiatryTool.h"

namespace mervok::tarn::annotation {

class CAnnotationPodMPAR : public CPodiatryTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_POD_MPAR";
    static constexpr std::size_t kPoints = 3;

    CAnnotationPodMPAR() : CPodiatryTool(kTypeName, kPoints) {}
    CAnnotationPodMPAR(const CAnnotationPodMPAR&) = default;

    bool IsAnalysisMember() const override { return true; }

protected:
    // An X of half-size 2w on each point instead of the squares.
    void DrawPointMarks(graphics::Canvas& canvas, const DrawingStyle& style, const std::vector<POINT>& screen) override;
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                    const std::vector<POINT>& screen) override;
};

} // namespace mervok::tarn::annotation
