// The canvas that draws pixels: Cairo on a Bitmap (Rgb24, Argb32 or A8).
// Beyond the rules of Canvas:
// - Lines with anti-aliasing off and a pen at most one pixel wide are stroked one pixel wide and cover both
//   end points, so a line from (2, 5) to (12, 5) sets the 11 pixels x = 2..12 of row 5; wider pens and
//   anti-aliased lines keep flat ends exactly at the end points.
// - Upright ellipses filled with anti-aliasing off take every pixel whose centre lies inside or on the
//   curve, the same rule on every side.
// - Straight lines and polygons that reach far beyond the surface are clipped to it (dash phase kept);
//   curved shapes and text beyond a million pixels are refused; neither reaches Cairo, whose errors
//   would otherwise blank every later drawing on the surface.
#pragma once

#include "graphics/Canvas.h"

#include <memory>

namespace mervok::tarn::graphics {

class CairoCanvas : public Canvas {
public:
    // Draws into the bitmap's pixels (the canvas shares them). Throws for a two-colour bitmap.
    explicit CairoCanvas(const Bitmap& target);
    ~CairoCanvas() override;

    const Bitmap& Target() const;

protected:
    void OnStateChanged() override;
    Status DoStroke(const DrawCall& call, const Pen& pen, const Path& path) override;
    Status DoFill(const DrawCall& call, const Brush& brush, const Path& path) override;
    Status DoFillRegion(const DrawCall& call, const Brush& brush, const Region& region) override;
    Status DoDrawString(const DrawCall& call, const Font& font, const Brush& brush, const RectF& layout,
                        const StringFormat& format) override;
    Status DoDrawImage(const DrawCall& call, const Bitmap& bitmap, const RectF& dest, const RectF& source,
                       const ImageAttributes* attributes) override;
    void DoClear(Color color) override;

private:
    Status FillAliasedEllipse(const DrawCall& call, const Brush& brush, const Matrix& device);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace mervok::tarn::graphics
