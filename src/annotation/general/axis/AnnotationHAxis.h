// A horizontal line across the whole image through one clicked point; only the point's y matters.
#pragma once

#include "annotation/general/OnePointTool.h"

namespace mervok::tarn::annotation {

class CAnnotationHAxis : public COnePointTool {
public:
    // The line runs between these screen x coordinates, beyond any image.
    static constexpr int kExtent = 9999;

    CAnnotationHAxis() : COnePointTool("TA_ANNO_HAXIS") {}
    CAnnotationHAxis(const CAnnotationHAxis&) = default;

    // 1 within 5 screen pixels of the line, else 0; never a handle or creation code.
    int HitTest(CTarnImage& image, POINT screenPoint) override;

protected:
    void DrawAt(graphics::Canvas& canvas, const DrawingStyle& style, POINT screen) override;
    // Takes out the line as wide as the widened pen.
    void ExcludeAt(graphics::Region& region, double widenedPenWidth, POINT screen) override;
};

} // namespace mervok::tarn::annotation
