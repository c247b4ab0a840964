// The base of the tools drawn from one point placed by a single click (the horizontal axis, the spot):
// creation, and the drawing and update frames around what the tool draws at the point's screen position.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolDrawing.h"

namespace mervok::tarn::annotation {

class COnePointTool : public CTarnAnnotation {
public:
    // While being created without a point: the click becomes point 0 and creation ends (true).
    // Otherwise the base handling.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Nothing without a point; otherwise DrawAt in the tool frame.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Unchanged without a point; otherwise ExcludeAt with the pen width widened by 2.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

protected:
    using CTarnAnnotation::CTarnAnnotation;

    virtual void DrawAt(graphics::Canvas& canvas, const DrawingStyle& style, POINT screen) = 0;
    virtual void ExcludeAt(graphics::Region& region, double widenedPenWidth, POINT screen) = 0;
};

} // namespace mervok::tarn::annotation
