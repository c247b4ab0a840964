// A filled disc four pen widths across, centred on the first point.
#pragma once

#include "annotation/general/OnePointTool.h"

namespace mervok::tarn::annotation {

class CAnnotationMarkSpot : public COnePointTool {
public:
    CAnnotationMarkSpot() : COnePointTool("TA_ANNO_MARKSPOT") {}
    CAnnotationMarkSpot(const CAnnotationMarkSpot&) = default;

protected:
    void DrawAt(graphics::Canvas& canvas, const DrawingStyle& style, POINT screen) override;
    // Takes out the square of side 4.5 widened pen widths centred on the spot.
    void ExcludeAt(graphics::Region& region, double widenedPenWidth, POINT screen) override;
};

} // namespace mervok::tarn::annotation
