// Drawing-layer throughput on an overlay-sized surface: random lines and text labels, anti-aliasing off
// and on. Prints milliseconds; never passes or fails on time.
#include "graphics/CairoCanvas.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace gfx = mervok::tarn::graphics;

namespace {

// Times two kinds of drawing, each on a surface of its own, so nothing drawn by one measurement
// carries over to the next. DrawLines and DrawLabels set up the surface, canvas and drawing tools
// first, start the clock, draw, lock the pixels and only then read the clock. Main runs both for
// each smoothing mode after one untimed label pass.
double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double DrawLines(gfx::SmoothingMode mode, int count)
{
    gfx::Bitmap surface(2048, 2048, gfx::PixelFormat::A8);
    gfx::CairoCanvas canvas(surface);
    canvas.SetSmoothingMode(mode);
    // A fixed seed gives both smoothing modes the same lines, so their times differ by the mode
    // and not by the picture.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(0.0, 2047.0);
    const gfx::Pen pen(gfx::Colors::White, 2.0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        canvas.DrawLine(pen, {coord(rng), coord(rng)}, {coord(rng), coord(rng)});
    }
    // The lock is taken before the clock is read, so drawing work it has to finish counts in the
    // result.
    gfx::LockedPixels flush = surface.Lock(gfx::LockMode::Read);
    return Milliseconds(std::chrono::steady_clock::now() - start);
}

// Each label costs one measurement and two text draws. The measured size is not needed here; the
// call is made for its time.
double DrawLabels(gfx::SmoothingMode mode, int count)
{
    gfx::Bitmap surface(2048, 2048, gfx::PixelFormat::A8);
    gfx::CairoCanvas canvas(surface);
    canvas.SetSmoothingMode(mode);
    // Text smoothing has its own setting, so it is switched together with the mode for shapes.
    canvas.SetTextRenderingHint(mode == gfx::SmoothingMode::None ? gfx::TextRenderingHint::SingleBitPerPixel
                                                                 : gfx::TextRenderingHint::AntiAlias);
    std::mt19937 rng(6789);
    // Stopping at 1900 leaves at least 148 pixels between a label's position and the far edges.
    std::uniform_real_distribution<double> coord(0.0, 1900.0);
    const gfx::Font font("Verdana", 12, gfx::FontStyle::Bold);
    const gfx::Brush white = gfx::Brush::Solid(gfx::Colors::White);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        char text[32];
        // Label 305 reads "5.05mm". The texts repeat after 300 labels, and the longest, such as
        // "299.99mm", fits the buffer easily.
        std::snprintf(text, sizeof text, "%d.%02dmm", i % 300, i % 100);
        const gfx::PointF at{coord(rng), coord(rng)};
        canvas.MeasureString(text, font);
        // The black copy, one pixel right and down, must come first so that the white text lies on
        // top of its shadow.
        canvas.DrawString(text, font, gfx::Brush::Solid(gfx::Colors::Black), gfx::PointF{at.x + 1, at.y + 1});
        canvas.DrawString(text, font, white, at);
    }
    gfx::LockedPixels flush = surface.Lock(gfx::LockMode::Read);
    return Milliseconds(std::chrono::steady_clock::now() - start);
}

} // namespace

int main()
{
    DrawLabels(gfx::SmoothingMode::None, 10); // loads the font files once
    std::printf("graphics: 2048x2048 A8 surface, pen width 2, labels 12 pt bold with shadow and measuring\n");
    for (auto [mode, name] : {std::pair{gfx::SmoothingMode::None, "anti-aliasing off"},
                              std::pair{gfx::SmoothingMode::AntiAlias, "anti-aliasing on"}}) {
        const double lines = DrawLines(mode, 10000);
        const double labels = DrawLabels(mode, 1000);
        // 10,000 lines are ten thousands, so dividing by 10 gives the time per 1000: 85 ms in
        // total prints as 8.5.
        std::printf("  %-18s 10000 lines %8.1f ms (%.1f ms per 1000)   1000 labels %8.1f ms\n", name, lines,
                    lines / 10.0, labels);
    }
    return 0;
}
