// The lumbar Penning film: seven two-point lines of one lateral lumbar film, one per level from S1 (0) up
// to T12 (6), turned into each level's orientation (y turned upwards) and angle, the angles between
// neighbouring levels, the translation of each segment L5-S1 (0) up to T12-L1 (5) measured at the lines'
// ends, and each line's length. The D key adds the translation construction to the drawing.
#pragma once

#include "annotation/chiro/penning/PenningFilm.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroPenningLumbar : public CPenningFilm {
public:
    static constexpr std::size_t kPointCount = 14;
    static constexpr std::size_t kLevels = 7;
    static constexpr std::size_t kSegments = 6;

    CAnnotationChiroPenningLumbar() : CPenningFilm("TA_ANNO_CHIRO_PENNING_LUMBAR", kPointCount, kLevels, kSegments) {}
    CAnnotationChiroPenningLumbar(const CAnnotationChiroPenningLumbar&) = default;

    // Handle squares and the pair lines; on a complete film outside creation the results, the film label and,
    // when shown, the translation construction.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Every result from the points; with a canvas the measured translations are drawn as well.
    void ComputeResults(CTarnImage& image, graphics::Canvas* canvas);

    // The signed translation of one segment in millimetres: from the end A of the upper line to the foot of
    // the perpendicular from the end B of the lower line (orientation o) on the line through A parallel to
    // it; negative when A lies beyond the foot in the direction the S1 line runs (rightwards). Not measured
    // (NaN) when the lower line has no direction.
    static double MeasureTranslation(CTarnImage& image, const CVector3& o, POINT a, POINT b, bool rightwards);
    // The same value, drawing the measured distance from the foot to A.
    double MeasureAndDrawTranslation(CTarnImage& image, graphics::Canvas& canvas, const CVector3& o, POINT a, POINT b,
                                     bool rightwards) const;
};

} // namespace mervok::tarn::annotation
