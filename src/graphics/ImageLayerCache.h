// Internal to the drawing layer: images drawn through the high-quality filter, kept as they were drawn. That
// filter costs about a hundred nanoseconds a pixel, and a picture is often drawn again exactly as before: a
// template on every image of an export that carries it at the same place on the same geometry.
// A layer holds the pixels such a drawing leaves on a transparent surface of the target's size, cut to the
// part it reaches; laid over the target it leaves the same pixels the drawing itself would.
#pragma once

#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace mervok::tarn::graphics {

// Where and what an image drawing left: premultiplied ARGB words, `width` a row, whose top-left pixel lies at
// (x, y) of the target. Empty when the drawing reached no pixel of the target.
struct ImageLayer {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Everything besides the picture that a layer's pixels follow from: the target's size, the device transform,
// the rectangles, the filter, the smoothing of the rectangle's edges and the colour matrix.
struct ImageDrawing {
    int targetWidth = 0;
    int targetHeight = 0;
    Matrix device;
    RectF dest;
    RectF source;
    InterpolationMode interpolation = InterpolationMode::HighQualityBicubic;
    SmoothingMode smoothing = SmoothingMode::None;
    std::optional<ColorMatrix> colorMatrix;

    bool operator==(const ImageDrawing&) const = default;
};

// A copy of a picture's pixels, by which the picture is known again.
struct PictureCopy {
    PixelFormat format = PixelFormat::Argb32;
    int width = 0;
    int height = 0;
    std::array<Color, 2> palette{};   // two-colour pictures only
    std::vector<std::uint8_t> pixels; // the rows without their padding

    static PictureCopy Of(const Bitmap& picture);
    // Same format, size, palette and pixels; compared in place, without a copy of the picture.
    bool Matches(const Bitmap& picture) const;
    bool operator==(const PictureCopy&) const = default;
};

// The layers are kept process-wide, at most 32 of them and 16 MB with the pictures' copies, the least recently
// used dropped first: enough for the templates of a series drawn alike, little held once an export is over.

// The layer of that picture drawn so, or none.
std::shared_ptr<const ImageLayer> FindImageLayer(const ImageDrawing& drawing, const Bitmap& picture);
// Keeps the layer of that picture drawn so; a layer beyond the byte bound is not kept.
void KeepImageLayer(const ImageDrawing& drawing, const Bitmap& picture, std::shared_ptr<const ImageLayer> layer);
void ClearImageLayers();
std::size_t KeptImageLayerCount();

} // namespace mervok::tarn::graphics
