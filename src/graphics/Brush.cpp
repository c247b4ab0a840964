/*
 * Turns hatch styles into 8x8 bit patterns and builds brushes that carry a style and its colours.
 * Line hatches are fixed rows, while percentage hatches are computed from the threshold table at
 * each call. A brush stores only the style; the canvas asks for the pattern when it sets the brush
 * as its source.
 */
#include "graphics/Brush.h"

namespace mervok::tarn::graphics {

namespace {

// The percentage hatches are ordered dithers: a pixel takes the fore colour when its threshold in this
// 8x8 ordered-dither table is below the share, so p percent gives round(p * 64 / 100) evenly spread pixels.
constexpr int kDither[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

// The thresholds are 0 to 63, each used once, so exactly count bits are set, and a higher
// percentage keeps all the pixels of a lower one.
HatchPattern Dithered(int percent)
{
    // Adding 50 rounds to nearest: 5 percent gives (320 + 50) / 100 = 3, so thresholds 0, 1 and 2
    // are set, making row 0 0x88 and row 4 0x08.
    const int count = (percent * 64 + 50) / 100;
    HatchPattern rows{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (kDither[y][x] < count) {
                rows[y] |= std::uint8_t(0x80u >> x);
            }
        }
    }
    return rows;
}

} // namespace

HatchPattern HatchPatternOf(HatchStyle style)
{
    switch (style) {
    case HatchStyle::Horizontal:
        return {0xFF, 0, 0, 0, 0, 0, 0, 0};
    case HatchStyle::Vertical:
        return {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    case HatchStyle::ForwardDiagonal: // top-left to bottom-right
        return {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    case HatchStyle::BackwardDiagonal:
        return {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    case HatchStyle::Cross:
        return {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    case HatchStyle::DiagonalCross:
        return {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    case HatchStyle::Percent05:
        return Dithered(5);
    case HatchStyle::Percent10:
        return Dithered(10);
    case HatchStyle::Percent20:
        return Dithered(20);
    case HatchStyle::Percent25:
        return Dithered(25);
    case HatchStyle::Percent30:
        return Dithered(30);
    case HatchStyle::Percent40:
        return Dithered(40);
    // Gives 32 pixels, a checkerboard of rows alternating between 0xAA and 0x55.
    case HatchStyle::Percent50:
        return Dithered(50);
    case HatchStyle::Percent60:
        return Dithered(60);
    case HatchStyle::Percent70:
        return Dithered(70);
    case HatchStyle::Percent75:
        return Dithered(75);
    case HatchStyle::Percent80:
        return Dithered(80);
    case HatchStyle::Percent90:
        return Dithered(90);
    }
    // A value outside the enumeration gives an empty pattern, which shows the back colour alone.
    return {};
}

Brush Brush::Solid(Color color)
{
    Brush b;
    b.m_kind = Kind::Solid;
    b.m_fore = color;
    return b;
}

Brush Brush::Hatch(HatchStyle style, Color fore, Color back)
{
    Brush b;
    b.m_kind = Kind::Hatch;
    b.m_hatch = style;
    b.m_fore = fore;
    b.m_back = back;
    return b;
}

} // namespace mervok::tarn::graphics
