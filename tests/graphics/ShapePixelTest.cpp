// Pixels of rectangles, ellipses and arcs against their ideal geometry.
#include "PixelProbe.h"

#include "graphics/CairoCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace gfx = mervok::tarn::graphics;
using tarn_test::IsLit;
using tarn_test::LitPixels;

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Rectangle, OutlineCoversWidthPlusOneAndFillCoversWidth)
{
    gfx::Bitmap bmp(30, 30, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    canvas.DrawRectangle(gfx::Pen(gfx::Colors::White, 1), {2, 3, 10, 5});
    const tarn_test::Box box = tarn_test::LitBox(bmp);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 3);
    EXPECT_EQ(box.right, 12);
    EXPECT_EQ(box.bottom, 8);
    EXPECT_FALSE(IsLit(bmp, 5, 5)); // hollow
    EXPECT_EQ(LitPixels(bmp).size(), size_t(2 * 11 + 2 * 4));

    gfx::Bitmap filled(30, 30, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas fc(filled);
    fc.FillRectangle(gfx::Brush::Solid(gfx::Colors::White), {2, 3, 10, 5});
    EXPECT_EQ(LitPixels(filled).size(), size_t(50));
    EXPECT_TRUE(IsLit(filled, 2, 3));
    EXPECT_TRUE(IsLit(filled, 11, 7));
    EXPECT_FALSE(IsLit(filled, 12, 7));
}

// Distance from a point to the ellipse with centre c and half-axes a, b (dense sampling of the curve).
double DistanceToEllipse(double px, double py, double cx, double cy, double a, double b)
{
    double best = 1e9;
    for (int i = 0; i < 20000; ++i) {
        const double t = 2 * kPi * i / 20000.0;
        best = std::min(best, std::hypot(px - (cx + a * std::cos(t)), py - (cy + b * std::sin(t))));
    }
    return best;
}

struct EllipseCase {
    const char* name;
    gfx::RectF box;
};

class EllipsePixels : public ::testing::TestWithParam<EllipseCase> {};

TEST_P(EllipsePixels, LieWithinHalfAPixelOfTheCurveAndLeaveNoGap)
{
    const gfx::RectF box = GetParam().box;
    gfx::Bitmap bmp(140, 120, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    canvas.DrawEllipse(gfx::Pen(gfx::Colors::White, 1), box);
    const double cx = box.x + box.width / 2, cy = box.y + box.height / 2, a = box.width / 2, b = box.height / 2;
    const auto lit = LitPixels(bmp);
    ASSERT_FALSE(lit.empty());
    for (auto [x, y] : lit) {
        // A lit pixel's centre (integer coordinates) lies inside the one-pixel band around the curve.
        EXPECT_LE(DistanceToEllipse(x, y, cx, cy, a, b), 0.5 + 0.02) << x << "," << y;
    }
    for (int i = 0; i < 360; ++i) {
        const double t = 2 * kPi * i / 360.0;
        const int x = int(std::lround(cx + a * std::cos(t))), y = int(std::lround(cy + b * std::sin(t)));
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                near = near || lit.count({x + dx, y + dy});
        EXPECT_TRUE(near) << "gap at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EllipsePixels,
                         ::testing::Values(EllipseCase{"circle", {20, 20, 80, 80}},
                                           EllipseCase{"wide", {10, 30, 120, 50}},
                                           EllipseCase{"tall_odd", {60, 10, 17, 90}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Arc, NegativeSweepCoversTheUpperRightQuadrant)
{
    gfx::Bitmap bmp(100, 100, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    // Start at 0 degrees (right) and turn 90 degrees counter-clockwise, up to the top.
    ASSERT_EQ(canvas.DrawArc(gfx::Pen(gfx::Colors::White, 1), {10, 10, 80, 80}, 0, -90), gfx::Status::Ok);
    const auto lit = LitPixels(bmp);
    ASSERT_FALSE(lit.empty());
    for (auto [x, y] : lit) {
        EXPECT_GE(x, 50);
        EXPECT_LE(y, 50);
    }
    EXPECT_TRUE(IsLit(bmp, 90, 50) || IsLit(bmp, 90, 49));
    EXPECT_TRUE(IsLit(bmp, 50, 10) || IsLit(bmp, 51, 10));
    const int d = int(std::lround(40 / std::sqrt(2.0)));
    EXPECT_TRUE(IsLit(bmp, 50 + d, 50 - d) || IsLit(bmp, 50 + d - 1, 50 - d) || IsLit(bmp, 50 + d, 50 - d + 1));

    // The positive sweep from the same start covers the lower right quadrant instead.
    gfx::Bitmap down(100, 100, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas dc(down);
    dc.DrawArc(gfx::Pen(gfx::Colors::White, 1), {10, 10, 80, 80}, 0, 90);
    for (auto [x, y] : LitPixels(down)) {
        EXPECT_GE(x, 50);
        EXPECT_GE(y, 50);
    }
}

TEST(Arc, EllipticArcAnglesAreAnglesOfThePoints)
{
    // On a flat ellipse the 45 degree point lies on the diagonal from the centre, as the caller expects.
    gfx::Path path;
    path.AddArc({0, 0, 200, 100}, 45, 10);
    const auto pts = gfx::ArcBezierPoints({0, 0, 200, 100}, 45, 10);
    EXPECT_NEAR(pts.front().x - 100, pts.front().y - 50, 1e-9);
}

TEST(Polygon, FillModesDifferOnSelfOverlap)
{
    // A pentagram: the alternate rule leaves its centre empty, the winding rule fills it.
    std::vector<gfx::PointF> star;
    for (int i = 0; i < 5; ++i) {
        const double t = -kPi / 2 + i * 4 * kPi / 5;
        star.push_back({50 + 40 * std::cos(t), 50 + 40 * std::sin(t)});
    }
    for (auto [mode, centreLit] :
         {std::pair{gfx::FillMode::Alternate, false}, std::pair{gfx::FillMode::Winding, true}}) {
        gfx::Bitmap bmp(100, 100, gfx::PixelFormat::Rgb24);
        gfx::CairoCanvas canvas(bmp);
        canvas.FillPolygon(gfx::Brush::Solid(gfx::Colors::White), star, mode);
        EXPECT_EQ(IsLit(bmp, 50, 52), centreLit);
        EXPECT_TRUE(IsLit(bmp, 50, 15)); // a point of the star
    }
}

TEST(Curve, CardinalSplinePassesThroughItsPoints)
{
    gfx::Bitmap bmp(100, 100, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    const gfx::PointF pts[] = {{10, 50}, {40, 20}, {70, 80}, {90, 50}};
    canvas.DrawCurve(gfx::Pen(gfx::Colors::White, 1), pts);
    for (auto p : pts)
        EXPECT_TRUE(IsLit(bmp, int(p.x), int(p.y))) << p.x;
    // Not a polyline: the midpoint of the first chord is off the curve.
    EXPECT_FALSE(IsLit(bmp, 25, 35));
}

} // namespace

namespace {

// Aliased filled ellipses whose extreme points lie on pixel centres come out mirror-symmetric.
TEST(FillEllipse, AliasedFillIsSymmetricAboutItsCentre)
{
    for (const gfx::RectF box : {gfx::RectF(10, 10, 20, 20), gfx::RectF(4, 8, 30, 12), gfx::RectF(7, 3, 9, 25)}) {
        gfx::Bitmap bmp(48, 40, gfx::PixelFormat::Rgb24);
        gfx::CairoCanvas canvas(bmp);
        canvas.SetSmoothingMode(gfx::SmoothingMode::None);
        ASSERT_EQ(canvas.FillEllipse(gfx::Brush::Solid(gfx::Colors::White), box), gfx::Status::Ok);
        const int sx = int(2 * box.x + box.width);  // x + x' of mirrored columns
        const int sy = int(2 * box.y + box.height); // y + y' of mirrored rows
        for (auto [x, y] : LitPixels(bmp)) {
            EXPECT_TRUE(IsLit(bmp, sx - x, y)) << box.x << "," << box.y << ": " << x << "," << y;
            EXPECT_TRUE(IsLit(bmp, x, sy - y)) << box.x << "," << box.y << ": " << x << "," << y;
        }
        // Extreme points on pixel centres are covered, on every side.
        const double cx = box.x + box.width / 2, cy = box.y + box.height / 2;
        if (cx == std::floor(cx) && cy == std::floor(cy)) {
            EXPECT_TRUE(IsLit(bmp, int(box.x), int(cy)));
            EXPECT_TRUE(IsLit(bmp, int(box.x + box.width), int(cy)));
            EXPECT_TRUE(IsLit(bmp, int(cx), int(box.y)));
            EXPECT_TRUE(IsLit(bmp, int(cx), int(box.y + box.height)));
        }
    }
}

// A wide closed outline that reaches far beyond the surface is clipped there, and the corner at its first
// point still gets its join, as the same outline drawn near the surface does.
TEST(Polygon, FarReachingClosedOutlineKeepsItsFirstCorner)
{
    for (bool far : {false, true}) {
        gfx::Bitmap bmp(64, 64, gfx::PixelFormat::Rgb24);
        gfx::CairoCanvas canvas(bmp);
        const double end = far ? 1e6 : 100;
        const gfx::PointF square[] = {{20, 20}, {end, 20}, {end, end}, {20, end}};
        ASSERT_EQ(canvas.DrawPolygon(gfx::Pen(gfx::Colors::White, 9), square), gfx::Status::Ok);
        // The outer corner of the miter join at (20, 20) reaches (15.5, 15.5).
        EXPECT_TRUE(IsLit(bmp, 17, 17)) << (far ? "far" : "near");
        EXPECT_TRUE(IsLit(bmp, 16, 18)) << (far ? "far" : "near");
    }
}

} // namespace
