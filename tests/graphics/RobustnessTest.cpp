// Bad coordinates never reach the surface's drawing library, and drawing goes on after them.
#include "PixelProbe.h"

#include "graphics/CairoCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gfx = mervok::tarn::graphics;
using tarn_test::IsLit;
using tarn_test::LitPixels;

namespace {

// Gives the canvas numbers that are not finite or far too large and checks that it survives them.
// Values without usable geometry must be refused with InvalidParameter, while lines and polygons
// that merely reach far away must be clipped and keep their visible part exact. The canvas is used
// on after a refusal, because an error left behind in it would spoil later drawing. Results are
// read from the lit pixels of a small bitmap.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Each bad call, then a normal line on the same canvas: the line must be there.
TEST(Robustness, BadCallsAreRefusedAndLaterPrimitivesStillDraw)
{
    gfx::Bitmap bmp(64, 64, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    const gfx::Pen pen(gfx::Colors::White, 1);
    gfx::Pen badPen(gfx::Colors::White, kNaN);
    const gfx::Brush white = gfx::Brush::Solid(gfx::Colors::White);
    const gfx::PointF nanPts[] = {{1, 1}, {kNaN, 3}, {5, 5}};
    // The braces run the calls in the order listed, all on one canvas, before any status is looked
    // at. The loop below only compares what they returned.
    struct {
        const char* name;
        gfx::Status status;
    } calls[] = {
        {"NaN line", canvas.DrawLine(pen, {kNaN, 1}, {10, 10})},
        {"inf line", canvas.DrawLine(pen, {0, 0}, {kInf, 10})},
        {"NaN polyline", canvas.DrawLines(pen, nanPts)},
        {"NaN polygon fill", canvas.FillPolygon(white, nanPts)},
        {"NaN ellipse", canvas.DrawEllipse(pen, {0, 0, kNaN, 10})},
        {"NaN arc sweep", canvas.DrawArc(pen, {0, 0, 10, 10}, 0, kNaN)},
        {"NaN pen width", canvas.DrawLine(badPen, {0, 0}, {10, 10})},
        {"NaN rotation", canvas.RotateTransform(kNaN)},
        {"zero scale", canvas.ScaleTransform(0, 1)},
        {"NaN text origin", canvas.DrawString("x", gfx::Font("Verdana", 10), white, gfx::PointF{kNaN, 0})},
        {"NaN font size", canvas.DrawString("x", gfx::Font("Verdana", kNaN), white, gfx::PointF{0, 0})},
        {"huge ellipse", canvas.DrawEllipse(pen, {-1e9, -1e9, 2e9, 2e9})},
    };
    for (const auto& c : calls) {
        EXPECT_EQ(c.status, gfx::Status::InvalidParameter) << c.name;
    }
    // Refused drawing leaves no pixel and refused transforms leave the matrix alone. A zero scale,
    // if kept, would flatten everything drawn later.
    EXPECT_TRUE(LitPixels(bmp).empty());
    EXPECT_TRUE(canvas.GetTransform().IsIdentity());
    // A flat ellipse draws as a line and breaks nothing either.
    EXPECT_EQ(canvas.DrawEllipse(pen, {10, 40, 20, 0}), gfx::Status::Ok);
    // Row 5 is far from the flat ellipse at y = 40, so its pixels come from this line. Both end
    // points, 2 and 12, must be lit.
    ASSERT_EQ(canvas.DrawLine(pen, {2, 5}, {12, 5}), gfx::Status::Ok);
    for (int x = 2; x <= 12; ++x)
        EXPECT_TRUE(IsLit(bmp, x, 5)) << x;
}

TEST(Robustness, LineToFarAwayDrawsItsVisiblePartExactly)
{
    // A line to (1e9, 1e9) is clipped to the surface: the visible part is the diagonal, then more drawing works.
    gfx::Bitmap bmp(64, 64, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    const gfx::Pen pen(gfx::Colors::White, 1);
    ASSERT_EQ(canvas.DrawLine(pen, {0, 0}, {1e9, 1e9}), gfx::Status::Ok);
    // The line runs through the centres of the pixels (i, i), so exactly 64 are lit. An error made
    // while clipping at 1e9 would move some of them off the diagonal.
    std::set<std::pair<int, int>> diagonal;
    for (int i = 0; i < 64; ++i)
        diagonal.insert({i, i});
    EXPECT_EQ(LitPixels(bmp), diagonal);
    EXPECT_EQ(canvas.DrawLine(pen, {0, 60}, {10, 60}), gfx::Status::Ok);
    EXPECT_TRUE(IsLit(bmp, 5, 60));
}

TEST(Robustness, VeryLongHorizontalLinesSpanTheSurfaceOnTheirRowOnly)
{
    // Pixel centres lie at whole coordinates, so a line of width 1 at y = 300 fills row 300 and
    // leaves 299 and 301 alone, even with antialiasing on.
    for (double reach : {9999.0, 99999.0, 1e7, 1e12}) {
        gfx::Bitmap bmp(512, 512, gfx::PixelFormat::Rgb24);
        gfx::CairoCanvas canvas(bmp);
        canvas.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
        ASSERT_EQ(canvas.DrawLine(gfx::Pen(gfx::Colors::White, 1), {-reach, 300}, {reach, 300}), gfx::Status::Ok);
        for (int x = 0; x < 512; ++x) {
            ASSERT_TRUE(IsLit(bmp, x, 300)) << reach << " x " << x;
            ASSERT_FALSE(IsLit(bmp, x, 299)) << reach;
            ASSERT_FALSE(IsLit(bmp, x, 301)) << reach;
        }
    }
}

TEST(Robustness, ClippedDashedLineKeepsItsPhase)
{
    // A dashed line drawn from just off the surface, and one drawn from and to far away with the same phase
    // (its start lies a whole number of dash periods, 8 pixels, further left), give the same pixels.
    auto draw = [](double startX, double endX) {
        gfx::Bitmap bmp(64, 16, gfx::PixelFormat::Rgb24);
        gfx::CairoCanvas canvas(bmp);
        gfx::Pen pen(gfx::Colors::White, 2);
        pen.SetDashStyle(gfx::DashStyle::Dash);
        canvas.DrawLine(pen, {startX, 8}, {endX, 8});
        return LitPixels(bmp);
    };
    // Both ends lie outside the 64 pixels of width, so the picture shows dashes only and not where
    // the line starts or stops.
    const auto unclipped = draw(-3, 200);
    EXPECT_FALSE(unclipped.empty());
    // The start moves left by 100000 = 12500 * 8 pixels, so the dashes fall in the same places.
    // The next call moves it by 100001, one pixel out of step.
    EXPECT_EQ(draw(-100003, 1e8), unclipped);
    EXPECT_NE(draw(-100004, 1e8), unclipped); // a different phase does show
}

TEST(Robustness, InvalidTextAndHugeScalesLeaveTheCanvasWorking)
{
    gfx::Bitmap bmp(64, 64, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    const gfx::Brush white = gfx::Brush::Solid(gfx::Colors::White);
    const gfx::Font font("Verdana", 10, gfx::FontStyle::Bold, gfx::FontUnit::Pixel);
    // The status is left unchecked: what counts is that bytes which are not UTF-8 do not stop the
    // later calls.
    canvas.DrawString("\xff\xfe broken \xc3", font, white, gfx::PointF{2, 2});
    EXPECT_EQ(canvas.DrawString("x", gfx::Font("Verdana", 1e6), white, gfx::PointF{0, 0}),
              gfx::Status::InvalidParameter);
    {
        // The scope takes the huge scale back before the line below is drawn. The scale itself is
        // accepted, but the ellipse of size 2 would then span 2e7 pixels and is refused.
        gfx::Canvas::ScopedState state(canvas);
        ASSERT_EQ(canvas.ScaleTransform(1e7, 1e7), gfx::Status::Ok);
        EXPECT_EQ(canvas.DrawEllipse(gfx::Pen(gfx::Colors::White, 1), {-1, -1, 2, 2}), gfx::Status::InvalidParameter);
    }
    canvas.Clear(gfx::Colors::Black);
    ASSERT_EQ(canvas.DrawLine(gfx::Pen(gfx::Colors::White, 1), {0, 40}, {20, 40}), gfx::Status::Ok);
    EXPECT_TRUE(IsLit(bmp, 10, 40));
    EXPECT_EQ(canvas.DrawString("ok", font, white, gfx::PointF{30, 30}), gfx::Status::Ok);
    // The line ends at x = 20, so ink right of 30 can only be the text.
    EXPECT_TRUE(tarn_test::LitBox(bmp).right > 30);
}

TEST(Robustness, FarPolygonFillIsClippedNotLost)
{
    gfx::Bitmap bmp(32, 32, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    // Only the bottom edge at y = 16 crosses the surface, so row 15 is the last one filled.
    const gfx::PointF huge[] = {{-1e9, -1e9}, {1e9, -1e9}, {1e9, 16}, {-1e9, 16}};
    ASSERT_EQ(canvas.FillPolygon(gfx::Brush::Solid(gfx::Colors::White), huge), gfx::Status::Ok);
    EXPECT_TRUE(IsLit(bmp, 0, 0));
    EXPECT_TRUE(IsLit(bmp, 31, 15));
    EXPECT_FALSE(IsLit(bmp, 31, 16));
}

} // namespace
