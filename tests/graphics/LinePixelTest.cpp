// Exact pixels of lines: the pixel-centre convention, end points of thin aliased lines, widths and dashes.
#include "PixelProbe.h"

#include "graphics/CairoCanvas.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace gfx = mervok::tarn::graphics;
using tarn_test::IsLit;
using tarn_test::LitPixels;

namespace {

// A test name from a case's description ("dash w2" -> "dash_w2").
std::string CaseName(const char* text)
{
    std::string name;
    for (const char* c = text; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

struct LineCase {
    const char* name;
    gfx::PointF a, b;
    double width;
    std::vector<int> rows; // rows that must be lit, and the only ones
    int firstX, lastX;     // lit columns in each of those rows
};

class AliasedLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(AliasedLine, SetsExactlyTheExpectedPixels)
{
    const LineCase& c = GetParam();
    gfx::Bitmap bmp(32, 16, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    canvas.SetSmoothingMode(gfx::SmoothingMode::None);
    ASSERT_EQ(canvas.DrawLine(gfx::Pen(gfx::Colors::White, c.width), c.a, c.b), gfx::Status::Ok);
    std::set<std::pair<int, int>> expected;
    for (int y : c.rows)
        for (int x = c.firstX; x <= c.lastX; ++x)
            expected.insert({x, y});
    EXPECT_EQ(LitPixels(bmp), expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AliasedLine,
    ::testing::Values(
        // A one-pixel line covers both end points: 11 pixels of row 5 and nothing else.
        LineCase{"horizontal w1", {2, 5}, {12, 5}, 1.0, {5}, 2, 12},
        LineCase{"reversed w1", {12, 5}, {2, 5}, 1.0, {5}, 2, 12},
        // Wider pens end flat at the end points (left edge on the pixel centre counts, right edge does not).
        LineCase{"horizontal w3", {2, 5}, {12, 5}, 3.0, {4, 5, 6}, 2, 11},
        LineCase{"horizontal w2", {2, 5}, {12, 5}, 2.0, {4, 5}, 2, 11}),
    [](const auto& info) { return CaseName(info.param.name); });

TEST(AliasedLine, VerticalAndDiagonalOnePixelLinesAreOnePixelWide)
{
    gfx::Bitmap bmp(20, 20, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    canvas.DrawLine(gfx::Pen(gfx::Colors::White, 1), {3, 2}, {3, 12});
    std::set<std::pair<int, int>> expected;
    for (int y = 2; y <= 12; ++y)
        expected.insert({3, y});
    EXPECT_EQ(LitPixels(bmp), expected);

    gfx::Bitmap diag(20, 20, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas dc(diag);
    dc.DrawLine(gfx::Pen(gfx::Colors::White, 1), {4, 4}, {14, 14});
    expected.clear();
    for (int i = 4; i <= 14; ++i)
        expected.insert({i, i});
    EXPECT_EQ(LitPixels(diag), expected);
}

TEST(AntiAliasedLine, OnePixelLineAtIntegerRowLightsOnlyThatRow)
{
    gfx::Bitmap bmp(128, 64, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    canvas.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
    canvas.DrawLine(gfx::Pen(gfx::Colors::White, 1), {10, 20}, {110, 20});
    for (int x = 11; x <= 109; ++x) {
        EXPECT_EQ(bmp.GetPixel(x, 20).Rgb(), 0xFFFFFFu) << x;
    }
    for (int x = 0; x < 128; ++x) {
        EXPECT_FALSE(IsLit(bmp, x, 19)) << x;
        EXPECT_FALSE(IsLit(bmp, x, 21)) << x;
    }
}

// Runs of lit and unlit pixels along row y from x0 on.
std::vector<std::pair<bool, int>> Runs(const gfx::Bitmap& b, int y, int x0, int x1)
{
    std::vector<std::pair<bool, int>> runs;
    for (int x = x0; x <= x1; ++x) {
        const bool lit = IsLit(b, x, y);
        if (runs.empty() || runs.back().first != lit)
            runs.push_back({lit, 0});
        ++runs.back().second;
    }
    return runs;
}

struct DashCase {
    const char* name;
    double width;
    gfx::DashStyle style;
    std::vector<double> custom;
    std::vector<int> period; // on, off, on, off ... in pixels
};

class DashedLine : public ::testing::TestWithParam<DashCase> {};

TEST_P(DashedLine, RunsScaleWithPenWidth)
{
    const DashCase& c = GetParam();
    gfx::Bitmap bmp(100, 20, gfx::PixelFormat::Rgb24);
    gfx::CairoCanvas canvas(bmp);
    gfx::Pen pen(gfx::Colors::White, c.width);
    if (c.style == gfx::DashStyle::Custom)
        pen.SetDashPattern(c.custom);
    else
        pen.SetDashStyle(c.style);
    canvas.DrawLine(pen, {0, 10}, {96, 10});
    const auto runs = Runs(bmp, 10, 0, 95);
    ASSERT_GE(runs.size(), c.period.size() * 2) << c.name;
    for (size_t i = 0; i + 1 < runs.size(); ++i) { // the last run may be cut by the line's end
        EXPECT_EQ(runs[i].first, i % 2 == 0) << c.name << " run " << i;
        EXPECT_EQ(runs[i].second, c.period[i % c.period.size()]) << c.name << " run " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DashedLine,
                         ::testing::Values(DashCase{"dash w2", 2.0, gfx::DashStyle::Dash, {}, {6, 2}},
                                           DashCase{"dash w1", 1.0, gfx::DashStyle::Dash, {}, {3, 1}},
                                           DashCase{"dashdot w2", 2.0, gfx::DashStyle::DashDot, {}, {6, 2, 2, 2}},
                                           DashCase{"dot w3", 3.0, gfx::DashStyle::Dot, {}, {3, 3}},
                                           DashCase{"custom 2-4 w1", 1.0, gfx::DashStyle::Custom, {2, 4}, {2, 4}}),
                         [](const auto& info) { return CaseName(info.param.name); });

} // namespace

namespace {

// With smoothing off a pen thinner than one pixel is stroked one pixel wide: a half-pixel stroke sampled at
// pixel centres would leave gaps in a shallow line.
TEST(AliasedThinPen, SubPixelWidthIsStrokedOnePixelWide)
{
    auto draw = [](double width) {
        gfx::Bitmap bmp(48, 24, gfx::PixelFormat::Rgb24);
        gfx::CairoCanvas canvas(bmp);
        canvas.SetSmoothingMode(gfx::SmoothingMode::None);
        EXPECT_EQ(canvas.DrawLine(gfx::Pen(gfx::Colors::White, width), {2, 3}, {42, 16}), gfx::Status::Ok);
        return bmp;
    };
    const gfx::Bitmap half = draw(0.5);
    for (int x = 2; x <= 42; ++x) {
        int lit = 0;
        for (int y = 0; y < 24; ++y)
            lit += IsLit(half, x, y) ? 1 : 0;
        EXPECT_GE(lit, 1) << "column " << x;
    }
    EXPECT_EQ(LitPixels(half), LitPixels(draw(1.0)));
    EXPECT_EQ(LitPixels(draw(0.2)), LitPixels(draw(1.0)));
}

} // namespace
