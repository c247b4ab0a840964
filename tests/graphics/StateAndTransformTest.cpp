// Saved states, transform order, clipping and smoothing modes.
#include "PixelProbe.h"

#include "graphics/CairoCanvas.h"

#include <gtest/gtest.h>

namespace gfx = mervok::tarn::graphics;
using tarn_test::IsLit;
using tarn_test::LitPixels;

namespace {

// Checks the state that shapes drawing: transform, clip, smoothing mode and the saves that bring
// them back. Matrix order and inversion are tested on bare matrices with known points. The canvas
// tests set some state, draw a simple shape and judge from the pixels or the getters whether the
// state took effect or was undone. Saved state is restored both by token and by a scope left
// through an exception.
TEST(Transform, PrependAndAppendOrder)
{
    gfx::Matrix m;
    m.Translate(10, 0);                       // world = T
    m.Scale(2, 2, gfx::MatrixOrder::Prepend); // scale first, then translate
    // (1, 1) scales to (2, 2) and then moves to (12, 2). In the Append case below it moves to (11,
    // 1) first and ends at (22, 2).
    EXPECT_EQ(m.TransformPoint({1, 1}), (gfx::PointF{12, 2}));
    gfx::Matrix n;
    n.Translate(10, 0);
    n.Scale(2, 2, gfx::MatrixOrder::Append); // translate first, then scale
    EXPECT_EQ(n.TransformPoint({1, 1}), (gfx::PointF{22, 2}));
    gfx::Matrix r = gfx::Matrix::Rotation(90); // clockwise on a y-down surface
    EXPECT_EQ(r.TransformPoint({1, 0}), (gfx::PointF{0, 1}));
    gfx::Matrix about;
    about.RotateAt(180, {5, 5});
    EXPECT_EQ(about.TransformPoint({6, 5}), (gfx::PointF{4, 5}));
    // Invert changes the matrix in place, so a copy is inverted and m stays usable for the round
    // trip.
    gfx::Matrix inv = m;
    ASSERT_TRUE(inv.Invert());
    const gfx::PointF back = inv.TransformPoint(m.TransformPoint({3, 7}));
    EXPECT_NEAR(back.x, 3, 1e-12);
    EXPECT_NEAR(back.y, 7, 1e-12);
    // A scale of 0 flattens x, which cannot be undone, so Invert returns false.
    gfx::Matrix singular = gfx::Matrix::Scaling(0, 1);
    EXPECT_FALSE(singular.Invert());
}

TEST(Transform, CanvasTransformMovesPrimitives)
{
    gfx::Bitmap bmp(40, 40, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    canvas.TranslateTransform(20, 0);
    canvas.ScaleTransform(2, 1, gfx::MatrixOrder::Append); // x' = 2 (x + 20)... so (−15..−10) maps to 10..20
    // y is not changed, so rows 5 and 6 are filled. The right edge at 20 is excluded.
    canvas.FillRectangle(gfx::Brush::Solid(gfx::Colors::White), {-15, 5, 5, 2});
    EXPECT_TRUE(IsLit(bmp, 10, 5));
    EXPECT_TRUE(IsLit(bmp, 19, 6));
    EXPECT_FALSE(IsLit(bmp, 20, 6));
    EXPECT_FALSE(IsLit(bmp, 9, 6));
}

TEST(State, RestoreUndoesRotationAndLaterSaves)
{
    gfx::Bitmap bmp(64, 64, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    const gfx::Canvas::StateToken outer = canvas.Save();
    canvas.RotateTransform(30);
    canvas.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
    canvas.Save();
    canvas.TranslateTransform(5, 5);
    // Going back to the outer token also discards the save made after it, and uses the token up.
    ASSERT_EQ(canvas.Restore(outer), gfx::Status::Ok);
    EXPECT_TRUE(canvas.GetTransform().IsIdentity());
    EXPECT_EQ(canvas.GetSmoothingMode(), gfx::SmoothingMode::None);
    EXPECT_EQ(canvas.Restore(outer), gfx::Status::InvalidParameter); // already consumed
    // With any rotation left over, this line would stray from row 30.
    canvas.DrawLine(gfx::Pen(gfx::Colors::White, 1), {2, 30}, {60, 30});
    for (auto [x, y] : LitPixels(bmp))
        EXPECT_EQ(y, 30);
}

TEST(State, ScopedStateRestoresOnEveryExit)
{
    gfx::Bitmap bmp(16, 16, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    // The guard's destructor runs while the exception unwinds, before the handler, so rotation and
    // clip are already gone at the checks.
    try {
        gfx::Canvas::ScopedState guard(canvas);
        canvas.RotateTransform(45);
        canvas.SetClip(gfx::RectF{0, 0, 2, 2});
        throw std::runtime_error("tool failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(canvas.GetTransform().IsIdentity());
    EXPECT_FALSE(canvas.IsClipped());
}

TEST(Clip, RectangleAndPathClipsLimitDrawing)
{
    gfx::Bitmap bmp(40, 40, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    canvas.SetClip(gfx::RectF{10, 10, 10, 10});
    canvas.FillRectangle(gfx::Brush::Solid(gfx::Colors::White), {0, 0, 40, 40});
    EXPECT_EQ(LitPixels(bmp).size(), 100u);
    EXPECT_TRUE(IsLit(bmp, 10, 10));
    EXPECT_FALSE(IsLit(bmp, 20, 20));
    gfx::Path circle;
    circle.AddEllipse({10, 10, 10, 10});
    // The first fill lit (10, 10). Without clearing, the check that the circle leaves this corner
    // dark would fail.
    canvas.Clear(gfx::Colors::Black);
    canvas.IntersectClip(circle);
    canvas.FillRectangle(gfx::Brush::Solid(gfx::Colors::White), {0, 0, 40, 40});
    EXPECT_TRUE(IsLit(bmp, 15, 15));
    EXPECT_FALSE(IsLit(bmp, 10, 10)); // the corner of the square is outside the circle
    // (31, 31) lies outside both clips, so it lights only once they are gone.
    canvas.ResetClip();
    canvas.FillRectangle(gfx::Brush::Solid(gfx::Colors::White), {30, 30, 2, 2});
    EXPECT_TRUE(IsLit(bmp, 31, 31));
}

// A curved clip takes the same whole pixels whatever was drawn before it, smoothed or not.
TEST(Clip, CurvedClipDoesNotDependOnTheDrawingBeforeIt)
{
    const auto clippedFill = [](bool smoothedFirst) {
        gfx::Bitmap bmp(400, 400, gfx::PixelFormat::Rgb24);
        gfx::CairoCanvas canvas(bmp);
        if (smoothedFirst) {
            canvas.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
            canvas.DrawEllipse(gfx::Pen(gfx::Colors::White, 2), {20, 20, 100, 80});
            // The earlier drawing leaves neither pixels nor smoothing behind, so the two runs
            // differ only in what came before the clip.
            canvas.Clear(gfx::Colors::Black);
            canvas.SetSmoothingMode(gfx::SmoothingMode::None);
        }
        gfx::Path ellipse;
        // The ellipse is far larger than the surface. Only its top edge crosses it, from about y =
        // 18 in the middle to about 47 at the sides.
        ellipse.AddEllipse({-300.3, 17.7, 1000.4, 700.1});
        canvas.SetClip(ellipse);
        canvas.FillRectangle(gfx::Brush::Solid(gfx::Colors::White), {0, 0, 400, 400});
        return LitPixels(bmp);
    };
    const auto fresh = clippedFill(false);
    EXPECT_FALSE(fresh.empty());
    EXPECT_EQ(clippedFill(true), fresh);
}

TEST(Smoothing, AntiAliasingGivesPartialPixelsAndAliasingDoesNot)
{
    for (auto [mode, partialExpected] :
         {std::pair{gfx::SmoothingMode::None, false}, std::pair{gfx::SmoothingMode::AntiAlias, true}}) {
        gfx::Bitmap bmp(64, 64, gfx::PixelFormat::Rgb24);
        gfx::CairoCanvas canvas(bmp);
        canvas.SetSmoothingMode(mode);
        // A slanted line covers some pixels only in part, so antialiasing has to give greys. For
        // white on black one channel is enough to see them.
        canvas.DrawLine(gfx::Pen(gfx::Colors::White, 2), {3, 5}, {60, 47});
        bool partial = false;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const auto v = bmp.GetPixel(x, y).R();
                partial = partial || (v != 0 && v != 255);
            }
        EXPECT_EQ(partial, partialExpected);
    }
}

} // namespace

namespace {

// Quarter turns stay exact whatever their size; angles far beyond the range of a long reduce like any other.
TEST(Transform, RotationOfHugeAnglesIsDefined)
{
    // 450 is 360 + 90 and must act as 90. 9.0e18 + 1024 * 90 is a whole number of turns, since
    // 9.0e18 = 360 * 2.5e16 and 92160 = 360 * 256.
    struct Case {
        double degrees;
        double c, s;
    } cases[] = {{90.0, 0, 1},   {-90.0, 0, -1}, {450.0, 0, 1},
                 {1e30, 1, 0},   {-1e30, 1, 0},  {9.0e18 + 1024.0 * 90.0, 1, 0},
                 {1.7e308, 1, 0}};
    for (const Case& c : cases) {
        const gfx::Matrix m = gfx::Matrix::Rotation(c.degrees);
        // Compared without tolerance: the cosine of a quarter turn computed in radians comes out
        // near 6e-17 and would fail against 0.
        EXPECT_EQ(m.m11, c.c) << c.degrees;
        EXPECT_EQ(m.m12, c.s) << c.degrees;
        EXPECT_EQ(m.m22, c.c) << c.degrees;
    }
}

} // namespace
