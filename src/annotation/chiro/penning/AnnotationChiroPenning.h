// The cervical Penning film: 28 landmarks of one lateral cervical film (the corners of C7 up to C3, the C2
// edge, the C1 marrow line, the C1/C2 translation pair and McGregor's line), turned into the orientation,
// angle and depth of each level from C7 (0) up to C0 (7), the angles between neighbouring levels and the
// translations of the motion segments C6/C7 (0) up to C1/C2 (5). The D key shows the landmark construction.
#pragma once

#include "annotation/chiro/penning/PenningFilm.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroPenning : public CPenningFilm {
public:
    static constexpr std::size_t kPointCount = 28;
    static constexpr std::size_t kLevels = 8;
    static constexpr std::size_t kSegments = 6;

    CAnnotationChiroPenning() : CPenningFilm("TA_ANNO_CHIRO_PENNING", kPointCount, kLevels, kSegments) {}
    CAnnotationChiroPenning(const CAnnotationChiroPenning&) = default;

    // Outside creation the results are computed first; then the handle squares and the film label, or the
    // landmark construction when it is shown and the film is complete.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Every result from the points; a film with fewer than 28 points keeps its values.
    void ComputeResults(CTarnImage& image);
};

} // namespace mervok::tarn::annotation
