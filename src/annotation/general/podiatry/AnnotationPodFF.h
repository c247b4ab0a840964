// The forefoot construction of a dorsoplantar foot view, twenty points in pairs: 0-3 the distal and 4-7
// the proximal phalanx of the hallux, 8-9 and 10-11 the articular surfaces at the base of the proximal
// phalanx and of the first metatarsal head, 12-15 the first and 16-19 the second metatarsal. Draws the
// bone axes and articular lines; once complete, the first and second metatarsal axes up to where they
// cross and, with a lesser-tarsus tool on the image, the metatarsus-adductus construction.
#pragma once

#include "annotation/general/podiatry/PodiatryTool.h"

namespace mervok::tarn::annotation {

class CAnnotationPodFF : public CPodiatryTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_POD_FF";
    static constexpr std::size_t kPoints = 20;

    CAnnotationPodFF() : CPodiatryTool(kTypeName, kPoints) {}
    CAnnotationPodFF(const CAnnotationPodFF&) = default;

    bool IsAnalysisMember() const override { return true; }

protected:
    void DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                    const std::vector<POINT>& screen) override;

private:
    // The metatarsal axes of a complete tool, with the lesser-tarsus construction when the image has one.
    void DrawMetatarsalCrossing(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                                const std::vector<POINT>& screen);
};

} // namespace mervok::tarn::annotation
