// Regions, hatch brushes, bitmaps with locked pixels, drawing one bitmap into another, colour matrices
// and two-colour bitmaps.
#include "PixelProbe.h"

#include "graphics/CairoCanvas.h"

#include <gtest/gtest.h>

namespace gfx = mervok::tarn::graphics;
using tarn_test::IsLit;
using tarn_test::LitPixels;

namespace {

// Probes areas and pictures point by point. Regions and widened paths are built from rectangles,
// ellipses and lines and asked with IsVisible or IsEmpty, with no surface involved. The fill,
// hatch and image tests draw through a CairoCanvas onto a Bitmap made for the test and read that
// bitmap back, with GetPixel or with the IsLit and LitPixels probes. A new Rgb24 bitmap starts
// unlit, so a lit pixel comes from the drawing under test. Image copies use nearest-neighbour
// sampling, so a target pixel can be traced to one source pixel.
TEST(Region, PointTestsFollowTheCombination)
{
    gfx::Region r; // infinite
    r.Exclude(gfx::RectF{10, 10, 90, 40});
    EXPECT_FALSE(r.IsVisible({50, 30}));
    EXPECT_TRUE(r.IsVisible({5, 5}));
    EXPECT_TRUE(r.IsVisible({100, 30})); // right edge excluded from the rectangle
    gfx::Region u(gfx::RectF{0, 0, 10, 10});
    u.Union(gfx::RectF{20, 0, 10, 10});
    EXPECT_TRUE(u.IsVisible({25, 5}));
    EXPECT_FALSE(u.IsVisible({15, 5}));
    gfx::Path circle;
    circle.AddEllipse({0, 0, 20, 20});
    gfx::Region x(gfx::RectF{0, 0, 20, 20});
    // Xor drops what both rectangles cover: they span x 0 to 20 and 10 to 30, so 15 is lost while
    // 5, covered once, stays.
    x.Xor(gfx::RectF{10, 0, 20, 20});
    EXPECT_TRUE(x.IsVisible({5, 5}));
    EXPECT_FALSE(x.IsVisible({15, 5}));
    // The circle has radius 10 around (10, 10). (1, 1) is about 12.7 away: inside the bounding box
    // but outside the curve.
    gfx::Region c(circle);
    EXPECT_TRUE(c.IsVisible({10, 10}));
    EXPECT_FALSE(c.IsVisible({1, 1}));
}

// An empty region stays empty under Exclude, and a square cut away in two halves that meet at y =
// 5 must report empty, with no sliver left between them.
TEST(Region, EmptinessIsExact)
{
    gfx::Region r;
    EXPECT_FALSE(r.IsEmpty());
    r.MakeEmpty();
    EXPECT_TRUE(r.IsEmpty());
    r.Exclude(gfx::RectF{0, 0, 5, 5});
    EXPECT_TRUE(r.IsEmpty());
    gfx::Region square(gfx::RectF{0, 0, 10, 10});
    square.Exclude(gfx::RectF{0, 0, 10, 5});
    EXPECT_FALSE(square.IsEmpty());
    square.Exclude(gfx::RectF{0, 5, 10, 5});
    EXPECT_TRUE(square.IsEmpty());
    gfx::Region inter(gfx::RectF{0, 0, 10, 10});
    inter.Intersect(gfx::RectF{20, 20, 5, 5});
    EXPECT_TRUE(inter.IsEmpty());
    // Excluding a widened empty path changes nothing.
    gfx::Path empty;
    empty.Widen(gfx::Pen(gfx::Colors::White, 3));
    gfx::Region keep(gfx::RectF{0, 0, 4, 4});
    keep.Exclude(empty);
    EXPECT_FALSE(keep.IsEmpty());
}

// A pen 6 wide reaches 3 to each side, so the strokes cover y 7 to 13 along the first line and x
// 47 to 53 along the second. (30, 15) and (45, 25) are 5 away and miss. (51, 9) lies past the end
// of the first line and above the start of the second, so only the join covers it.
TEST(Path, WidenGivesAHitRegionAroundTheStroke)
{
    gfx::Path line;
    line.AddLine({10, 10}, {50, 10});
    line.AddLine({50, 10}, {50, 40});
    line.Widen(gfx::Pen(gfx::Colors::White, 6));
    EXPECT_TRUE(line.IsVisible({30, 12}));
    EXPECT_TRUE(line.IsVisible({52, 25}));
    EXPECT_TRUE(line.IsVisible({51, 9})); // the join
    EXPECT_FALSE(line.IsVisible({30, 15}));
    EXPECT_FALSE(line.IsVisible({45, 25}));
    gfx::Path outline;
    outline.AddRectangle({0, 0, 20, 20});
    // A pen of width 1 reaches 0.5 past the edge at x = 20, so 20.4 hits. (10, 10) is inside the
    // rectangle but 10 away from its outline, and the interior must not count.
    EXPECT_TRUE(outline.IsOutlineVisible({20.4, 10}, gfx::Pen(gfx::Colors::White, 1)));
    EXPECT_FALSE(outline.IsOutlineVisible({10, 10}, gfx::Pen(gfx::Colors::White, 1)));
}

TEST(FillRegion, HatchOutsideARectangleLeavesTheInsideUntouched)
{
    gfx::Bitmap bmp(200, 100, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    gfx::Region cover;
    cover.Exclude(gfx::RectF{10, 10, 90, 40});
    ASSERT_EQ(
        canvas.FillRegion(gfx::Brush::Hatch(gfx::HatchStyle::Percent70, gfx::Colors::White, gfx::Colors::Black), cover),
        gfx::Status::Ok);
    int outside = 0, litOutside = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 10 && x < 100 && y >= 10 && y < 50;
            if (inside) {
                ASSERT_FALSE(IsLit(bmp, x, y)) << x << "," << y;
            } else {
                ++outside;
                litOutside += IsLit(bmp, x, y);
            }
        }
    }
    // Percent70 sets 45 of the 64 pixels in its 8 by 8 tile. The edges of the hole cut through
    // tiles, so the share outside is only close to 45/64, hence the tolerance.
    EXPECT_NEAR(double(litOutside) / outside, 45.0 / 64.0, 0.01);
}

// Canvas b is shifted by (3, 5) and its rectangle by (-3, -5), so both fills cover the same 32 by
// 32 pixels. A pattern that moved with the transform would light other pixels in b.
TEST(Hatch, PatternsRepeatFromTheSurfaceOriginWhateverTheTransform)
{
    for (auto style : {gfx::HatchStyle::Horizontal, gfx::HatchStyle::ForwardDiagonal, gfx::HatchStyle::Percent50}) {
        gfx::Bitmap a(32, 32, gfx::PixelFormat::Rgb24), b(32, 32, gfx::PixelFormat::Rgb24);
        const gfx::Brush hatch = gfx::Brush::Hatch(style, gfx::Colors::White, gfx::Colors::Transparent);
        gfx::CairoCanvas ca(a), cb(b);
        ca.FillRectangle(hatch, {0, 0, 32, 32});
        cb.TranslateTransform(3, 5);
        cb.FillRectangle(hatch, {-3, -5, 32, 32});
        EXPECT_EQ(LitPixels(a), LitPixels(b));
        const gfx::HatchPattern rows = gfx::HatchPatternOf(style);
        // A pattern row is one byte with the leftmost pixel in its top bit, repeated every 8
        // pixels both ways: x = 10 tests 0x80 >> 2 = 0x20.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                EXPECT_EQ(IsLit(a, x, y), bool(rows[y % 8] & (0x80 >> (x % 8))));
    }
    int count = 0;
    for (auto row : gfx::HatchPatternOf(gfx::HatchStyle::Percent70))
        count += __builtin_popcount(row);
    EXPECT_EQ(count, 45);
}

TEST(Bitmap, PixelsLockedAccessAndClone)
{
    gfx::Bitmap bmp(4, 3, gfx::PixelFormat::Argb32);
    EXPECT_EQ(bmp.GetPixel(0, 0), gfx::Colors::Transparent);
    bmp.SetPixel(1, 2, gfx::Color(0x80FF0000u));
    EXPECT_EQ(bmp.GetPixel(1, 2), gfx::Color(0x80FF0000u));
    EXPECT_EQ(bmp.GetPixel(9, 9), gfx::Colors::Transparent);
    {
        // The block ends the lock before GetPixel reads the bitmap again. In memory, alpha 0x80
        // scales red 0xFF to 255 * 128 / 255 = 128, which gives 0x80800000.
        gfx::LockedPixels px = bmp.Lock(gfx::LockMode::ReadWrite);
        EXPECT_EQ(reinterpret_cast<std::uint32_t*>(px.Row(2))[1], 0x80800000u); // premultiplied
        reinterpret_cast<std::uint32_t*>(px.Row(0))[3] = 0xFF00FF00u;
    }
    EXPECT_EQ(bmp.GetPixel(3, 0), gfx::Color(0xFF00FF00u));
    gfx::Bitmap copy = bmp.Clone();
    bmp.Clear(gfx::Colors::Black);
    EXPECT_EQ(copy.GetPixel(3, 0), gfx::Color(0xFF00FF00u));
    EXPECT_THROW(gfx::Bitmap(0, 5, gfx::PixelFormat::Rgb24), std::exception);
}

TEST(DrawImage, OneToOneCopyAndSourceRectangle)
{
    gfx::Bitmap src(4, 4, gfx::PixelFormat::Rgb24);
    // Red is x * 16 + y, from 0 to 51, so no two source pixels match and a shifted or transposed
    // copy fails.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.SetPixel(x, y, gfx::Color::FromRgb(0x010000u * (x * 16 + y)));
    gfx::Bitmap dst(10, 10, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(dst);
    canvas.SetInterpolationMode(gfx::InterpolationMode::NearestNeighbor);
    canvas.DrawImage(src, {2, 3, 4, 4});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.GetPixel(x + 2, y + 3), src.GetPixel(x, y));
    EXPECT_FALSE(IsLit(dst, 6, 3));
    // The lower-right quarter, doubled.
    canvas.Clear(gfx::Colors::Black);
    // Each source pixel fills a 2 by 2 block: target (x, y) reads source (2 + x / 2, 2 + y / 2),
    // so (2, 1) reads (3, 2).
    canvas.DrawImage(src, {0, 0, 4, 4}, {2, 2, 2, 2});
    EXPECT_EQ(dst.GetPixel(0, 0), src.GetPixel(2, 2));
    EXPECT_EQ(dst.GetPixel(3, 3), src.GetPixel(3, 3));
    EXPECT_EQ(dst.GetPixel(2, 1), src.GetPixel(3, 2));
}

TEST(DrawImage, TintKeepsAlphaAndTwoColourTransparentEntry)
{
    // A two-colour picture: entry 0 is the drawn shape, entry 1 transparent.
    gfx::Bitmap mark = gfx::Bitmap::CreateTwoColor(3, 3, {gfx::Colors::Black, gfx::Colors::Transparent});
    mark.Clear(gfx::Colors::Transparent);
    EXPECT_EQ(mark.GetIndex(0, 0), 1);
    mark.SetIndex(1, 1, 0);
    mark.SetIndex(0, 1, 0);
    gfx::Bitmap dst(6, 6, gfx::PixelFormat::Rgb24);
    dst.Clear(gfx::Color::FromRgb(0x202020));
    gfx::CairoCanvas canvas(dst);
    canvas.SetInterpolationMode(gfx::InterpolationMode::NearestNeighbor);
    gfx::ImageAttributes tint;
    tint.colorMatrix = gfx::ColorMatrix::Tint(gfx::Colors::White);
    canvas.DrawImage(mark, {1, 1, 3, 3}, {0, 0, 3, 3}, &tint);
    // The mark is drawn at offset (1, 1), so its pixels (1, 1) and (0, 1), set to index 0, land on
    // (2, 2) and (1, 2).
    EXPECT_EQ(dst.GetPixel(2, 2).Rgb(), 0xFFFFFFu); // index 0 took the colour
    EXPECT_EQ(dst.GetPixel(1, 2).Rgb(), 0xFFFFFFu);
    EXPECT_EQ(dst.GetPixel(3, 3).Rgb(), 0x202020u); // transparent entry keeps what was there
    EXPECT_EQ(dst.GetPixel(1, 1).Rgb(), 0x202020u);
    // Inversion keeps alpha too.
    const auto inv = gfx::ColorMatrix::Invert().Apply({0.25, 1.0, 0.0, 0.5});
    // A colour channel c becomes 1 - c: 0.25 gives 0.75 and 0.0 gives 1.0.
    EXPECT_DOUBLE_EQ(inv[0], 0.75);
    EXPECT_DOUBLE_EQ(inv[2], 1.0);
    EXPECT_DOUBLE_EQ(inv[3], 0.5);
}

TEST(DrawImage, TintConvertsEveryPixelOfRunsAndChanges)
{
    // Runs of one value broken by single different pixels, on two rows that start with different values.
    const std::uint8_t alphas[2][6] = {{0, 200, 200, 60, 200, 255}, {60, 60, 0, 0, 255, 200}};
    gfx::Bitmap picture(6, 2, gfx::PixelFormat::Argb32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) {
            picture.SetPixel(x, y, gfx::Color(alphas[y][x], 10, 20, 30));
        }
    }
    gfx::Bitmap dst(6, 2, gfx::PixelFormat::Argb32);
    gfx::CairoCanvas canvas(dst);
    canvas.SetInterpolationMode(gfx::InterpolationMode::NearestNeighbor);
    gfx::ImageAttributes tint;
    tint.colorMatrix = gfx::ColorMatrix::Tint(gfx::Color(128, 255, 0, 0));
    canvas.DrawImage(picture, {0, 0, 6, 2}, {0, 0, 6, 2}, &tint);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const gfx::Color drawn = dst.GetPixel(x, y);
            EXPECT_NEAR(drawn.A(), alphas[y][x] * 128 / 255.0, 1.0);
            // Pixels with alpha 0 have no colour to compare. Red is recovered from premultiplied
            // storage, where one step at alpha 30 is worth about 8, hence the tolerance. Green 0
            // shows that the picture's own 20 is gone.
            if (drawn.A() > 20) {
                EXPECT_NEAR(drawn.R(), 255, 8);
                EXPECT_EQ(drawn.G(), 0);
            }
        }
    }
}

TEST(Bitmap, A8SurfaceTakesDrawing)
{
    gfx::Bitmap mask(16, 16, gfx::PixelFormat::A8);
    gfx::CairoCanvas canvas(mask);
    canvas.FillRectangle(gfx::Brush::Solid(gfx::Colors::White), {2, 2, 4, 4});
    // The fill covers 2 to 5 both ways, so (6, 6) is the first pixel past its corner.
    EXPECT_EQ(mask.GetPixel(3, 3).A(), 255);
    EXPECT_EQ(mask.GetPixel(6, 6).A(), 0);
}

} // namespace
