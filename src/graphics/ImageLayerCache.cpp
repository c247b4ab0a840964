/*
 * Keeps finished image layers in a process-wide cache so that the same drawing of the same picture
 * can be reused. Each entry is keyed by the drawing parameters and a full copy of the picture's
 * pixels, so a bitmap changed since then no longer matches.
 */
#include "graphics/ImageLayerCache.h"

#include "common/BoundedLruCache.h"

#include <cstring>

namespace mervok::tarn::graphics {

namespace {

// Bytes of pixel data without row padding: a width of 10 takes 10 bytes in A8 or TwoColor and 40
// otherwise.
std::size_t RowBytes(PixelFormat format, int width)
{
    const bool bytes = format == PixelFormat::A8 || format == PixelFormat::TwoColor;
    return std::size_t(width) * (bytes ? 1u : 4u);
}

// Other formats get a fixed default pair, so the palette never decides their comparison.
std::array<Color, 2> PaletteOf(const Bitmap& picture)
{
    return picture.Format() == PixelFormat::TwoColor ? picture.GetPalette() : std::array<Color, 2>{};
}

struct LayerKey {
    ImageDrawing drawing;
    PictureCopy picture;
    bool operator==(const LayerKey&) const = default;
};

BoundedLruCache<LayerKey, ImageLayer>& Layers()
{
    static BoundedLruCache<LayerKey, ImageLayer> layers(32, 16u * 1024 * 1024);
    return layers;
}

} // namespace

PictureCopy PictureCopy::Of(const Bitmap& picture)
{
    PictureCopy copy{picture.Format(), picture.Width(), picture.Height(), PaletteOf(picture), {}};
    const std::size_t row = RowBytes(copy.format, copy.width);
    copy.pixels.resize(row * std::size_t(copy.height));
    const LockedPixels pixels = picture.Lock(LockMode::Read);
    // Copied row by row into a packed buffer, so rows in the bitmap may lie further apart.
    for (int y = 0; y < copy.height; ++y) {
        std::memcpy(copy.pixels.data() + row * std::size_t(y), pixels.Row(y), row);
    }
    return copy;
}

bool PictureCopy::Matches(const Bitmap& picture) const
{
    // Besides being cheap, these checks ensure both sides have equal row sizes, which keeps memcmp
    // within the copy.
    if (picture.Format() != format || picture.Width() != width || picture.Height() != height ||
        PaletteOf(picture) != palette) {
        return false;
    }
    const std::size_t row = RowBytes(format, width);
    const LockedPixels rows = picture.Lock(LockMode::Read);
    for (int y = 0; y < height; ++y) {
        if (std::memcmp(pixels.data() + row * std::size_t(y), rows.Row(y), row) != 0) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<const ImageLayer> FindImageLayer(const ImageDrawing& drawing, const Bitmap& picture)
{
    // Searches with a predicate to avoid copying the picture; pixels are compared only when the
    // drawing is equal.
    return Layers().Find([&](const LayerKey& key) { return key.drawing == drawing && key.picture.Matches(picture); });
}

void KeepImageLayer(const ImageDrawing& drawing, const Bitmap& picture, std::shared_ptr<const ImageLayer> layer)
{
    // Counts the layer and the picture copy in the key; layer must not be null.
    const std::size_t bytes = layer->pixels.size() * sizeof(std::uint32_t) +
                              RowBytes(picture.Format(), picture.Width()) * std::size_t(picture.Height());
    // Asked before the key is built, so a refused entry costs no pixel copy.
    if (Layers().Admits(bytes)) {
        Layers().Keep(LayerKey{drawing, PictureCopy::Of(picture)}, std::move(layer), bytes);
    }
}

// Layers that callers still hold survive through their shared_ptr.
void ClearImageLayers()
{
    Layers().Clear();
}

std::size_t KeptImageLayerCount()
{
    return Layers().Count();
}

} // namespace mervok::tarn::graphics
