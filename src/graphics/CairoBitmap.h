// Internal to the drawing layer: the storage of a Bitmap and Cairo surface helpers.
#pragma once

#include "graphics/Bitmap.h"

#include <cairo.h>

#include <memory>
#include <vector>

namespace mervok::tarn::graphics {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct Bitmap::Impl {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Rgb24;
    SurfacePtr surface;                // every format but TwoColor
    std::vector<std::uint8_t> indices; // TwoColor
    std::array<Color, 2> palette{Colors::Black, Colors::White};
};

// A premultiplied ARGB word for a straight colour.
std::uint32_t PremultipliedWord(Color c);
// A surface that can serve as a drawing source for the bitmap (a new ARGB surface for two-colour bitmaps).
SurfacePtr SourceSurfaceOf(const Bitmap& bitmap);

} // namespace mervok::tarn::graphics
