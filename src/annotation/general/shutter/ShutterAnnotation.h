// What the three shutters share: everything outside their shape is covered with a dark 70 % hatch and the
// shape is outlined. The hatch is opaque while the shutter rests or is hovered and light (alpha 100) in
// other states; while dragged it takes the annotation's colour and the outline is dashed. Shutters draw
// in layer 2, above the ordinary tools.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolDrawing.h"
#include "graphics/Path.h"

#include <vector>

namespace mervok::tarn::annotation {

class CShutterAnnotation : public CTarnAnnotation {
public:
    static constexpr ArgbColor kHatchRgb = 0x010101;
    static constexpr int kOpaqueAlpha = 255;
    static constexpr int kLightAlpha = 100;
    // The hatch's back colour is this much more transparent than its fore colour.
    static constexpr int kBackAlphaDrop = 35;

    int GetDrawLayer() const override { return 2; }
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

protected:
    using CTarnAnnotation::CTarnAnnotation;
    CShutterAnnotation(const CShutterAnnotation&) = default;

    // The fewest points that make the shape.
    virtual std::size_t MinimumPoints() const = 0;
    // The shape's outline through the screen points.
    virtual graphics::Path ShapePath(const std::vector<POINT>& screen) const = 0;
    virtual void DrawOutline(graphics::Canvas& canvas, const graphics::Pen& pen,
                             const std::vector<POINT>& screen) const = 0;
    // The handle positions shown in the present state.
    virtual std::vector<POINT> Handles(const std::vector<POINT>& screen) const = 0;

private:
    // The brush that covers the outside in the present state.
    graphics::Brush CoverBrush(const DrawingStyle& style) const;
};

} // namespace mervok::tarn::annotation
