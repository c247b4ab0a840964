// A picture drawn through the high-quality filter is kept as the layer the drawing left and laid over the
// target when it is drawn alike again. Whether kept or drawn anew, the target must end with the very pixels
// the library's own drawing leaves, which is what a drawing under a clip still gets.
#include "graphics/CairoCanvas.h"
#include "graphics/ImageLayerCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace {

namespace gfx = mervok::tarn::graphics;

std::vector<std::uint8_t> BytesOf(const gfx::Bitmap& bitmap)
{
    const gfx::LockedPixels pixels = bitmap.Lock(gfx::LockMode::Read);
    const std::size_t row = std::size_t(bitmap.Width()) * 4u;
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < bitmap.Height(); ++y) {
        bytes.insert(bytes.end(), pixels.Row(y), pixels.Row(y) + row);
    }
    return bytes;
}

// Straight colours of every alpha, runs of transparency among them, as a template picture has.
gfx::Bitmap NoisyPicture(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    gfx::Bitmap picture(width, height, gfx::PixelFormat::Argb32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t word = random();
            const bool transparent = (x / 4 + y / 3) % 3 == 0;
            picture.SetPixel(x, y, transparent ? gfx::Colors::Transparent : gfx::Color(word));
        }
    }
    return picture;
}

struct Drawing {
    const char* name;
    int targetWidth = 64;
    int targetHeight = 48;
    gfx::PixelFormat targetFormat = gfx::PixelFormat::Rgb24;
    gfx::Matrix transform{};
    gfx::RectF dest{10.3, 7.6, 37, 23};
    gfx::RectF source{-1, -1, 38, 24};
    gfx::SmoothingMode smoothing = gfx::SmoothingMode::AntiAlias;
    std::optional<gfx::Color> tint{};
};

// The target, over a background of its own, after the picture was drawn on it; `clipped` draws under a clip
// wider than the target, which changes no pixel but keeps the drawing away from the layers.
gfx::Bitmap DrawnTarget(const Drawing& d, const gfx::Bitmap& picture, bool clipped)
{
    gfx::Bitmap target = NoisyPicture(d.targetWidth, d.targetHeight, 7);
    if (d.targetFormat == gfx::PixelFormat::Rgb24) {
        gfx::Bitmap opaque(d.targetWidth, d.targetHeight, gfx::PixelFormat::Rgb24);
        gfx::CairoCanvas(opaque).DrawImage(target, {0, 0, float(d.targetWidth), float(d.targetHeight)});
        target = opaque;
    }
    gfx::CairoCanvas canvas(target);
    canvas.SetInterpolationMode(gfx::InterpolationMode::HighQualityBicubic);
    canvas.SetSmoothingMode(d.smoothing);
    canvas.SetTransform(d.transform);
    if (clipped) {
        canvas.SetClip(gfx::RectF(-1000, -1000, 3000, 3000));
    }
    gfx::ImageAttributes attributes;
    if (d.tint) {
        attributes.colorMatrix = gfx::ColorMatrix::Tint(*d.tint);
    }
    EXPECT_EQ(canvas.DrawImage(picture, d.dest, d.source, &attributes), gfx::Status::Ok) << d.name;
    return target;
}

gfx::Matrix Turned(double degrees)
{
    gfx::Matrix m;
    m.RotateAt(degrees, {30, 20});
    return m;
}

class ImageLayers : public ::testing::Test {
protected:
    ImageLayers() { gfx::ClearImageLayers(); }
    ~ImageLayers() override { gfx::ClearImageLayers(); }
};

TEST_F(ImageLayers, LaidLayerLeavesThePixelsOfTheDrawingItself)
{
    const gfx::Bitmap picture = NoisyPicture(37, 23, 1);
    const gfx::Matrix mirrored(-1, 0, 0, 1, 70, 0);
    // Each drawing differs from one before it in one thing only, so a layer kept for one of them and laid for
    // another shows as a difference.
    const Drawing drawings[] = {
        {.name = "plain"},
        {.name = "turned", .transform = Turned(30)},
        {.name = "turned a little more", .transform = Turned(30.5)},
        {.name = "mirrored", .transform = mirrored},
        {.name = "moved by a fraction", .dest = {10.55, 7.6, 37, 23}},
        {.name = "shrunk", .dest = {10.3, 7.6, 18, 11}},
        {.name = "other source", .source = {0, 0, 37, 23}},
        {.name = "aliased edges", .smoothing = gfx::SmoothingMode::None},
        {.name = "tinted", .tint = gfx::Color(255, 255, 255, 0)},
        {.name = "tinted otherwise", .tint = gfx::Color(128, 0, 255, 0)},
        {.name = "over the left and top edges", .dest = {-12.7, -5.2, 37, 23}},
        {.name = "over the right and bottom edges", .dest = {50.4, 40.1, 37, 23}},
        {.name = "over the edges of a larger target",
         .targetWidth = 80,
         .targetHeight = 60,
         .dest = {50.4, 40.1, 37, 23}},
        {.name = "wholly outside", .dest = {80.0, 7.6, 37, 23}},
        {.name = "transparent target", .targetFormat = gfx::PixelFormat::Argb32},
    };
    for (const Drawing& d : drawings) {
        const std::vector<std::uint8_t> expected = BytesOf(DrawnTarget(d, picture, true));
        EXPECT_EQ(BytesOf(DrawnTarget(d, picture, false)), expected) << d.name << ", drawn anew";
        EXPECT_EQ(BytesOf(DrawnTarget(d, picture, false)), expected) << d.name << ", laid again";
    }
    EXPECT_GT(gfx::KeptImageLayerCount(), 1u);
}

TEST_F(ImageLayers, ChangedPictureIsDrawnAnew)
{
    const Drawing d{.name = "plain"};
    gfx::Bitmap picture = NoisyPicture(37, 23, 1);
    DrawnTarget(d, picture, false);
    picture.SetPixel(20, 11, gfx::Color(255, 1, 2, 3));
    EXPECT_EQ(BytesOf(DrawnTarget(d, picture, false)), BytesOf(DrawnTarget(d, picture, true)));

    // Two-colour pictures: the same indices under another palette are another picture.
    gfx::Bitmap marks = gfx::Bitmap::CreateTwoColor(9, 7, {gfx::Colors::White, gfx::Colors::Transparent});
    marks.Clear(gfx::Colors::Transparent);
    marks.SetIndex(3, 3, 0);
    marks.SetIndex(4, 2, 0);
    const Drawing small{.name = "marks", .dest = {5.5, 6.5, 9, 7}, .source = {0, 0, 9, 7}};
    DrawnTarget(small, marks, false);
    gfx::Bitmap recoloured = gfx::Bitmap::CreateTwoColor(9, 7, {gfx::Color(255, 200, 0, 0), gfx::Colors::Transparent});
    recoloured.Clear(gfx::Colors::Transparent);
    recoloured.SetIndex(3, 3, 0);
    recoloured.SetIndex(4, 2, 0);
    EXPECT_EQ(BytesOf(DrawnTarget(small, recoloured, false)), BytesOf(DrawnTarget(small, recoloured, true)));
}

} // namespace
