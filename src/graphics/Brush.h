// Brushes: a solid ARGB colour or an 8x8 two-colour hatch that repeats from the surface's pixel (0, 0),
// whatever the world transform (so neighbouring fills line up).
#pragma once

#include "graphics/Color.h"

#include <array>
#include <cstdint>

namespace mervok::tarn::graphics {

enum class HatchStyle {
    Horizontal,
    Vertical,
    ForwardDiagonal,
    BackwardDiagonal,
    Cross,
    DiagonalCross,
    Percent05,
    Percent10,
    Percent20,
    Percent25,
    Percent30,
    Percent40,
    Percent50,
    Percent60,
    Percent70,
    Percent75,
    Percent80,
    Percent90,
};

// Eight rows of eight pixels; bit 7 of a row is its left-most pixel; a set bit takes the fore colour.
using HatchPattern = std::array<std::uint8_t, 8>;
HatchPattern HatchPatternOf(HatchStyle style);

class Brush {
public:
    enum class Kind { Solid, Hatch };

    // Solid black.
    Brush() = default;
    static Brush Solid(Color color);
    static Brush Hatch(HatchStyle style, Color fore, Color back);

    Kind GetKind() const { return m_kind; }
    // The solid colour, or the hatch's fore colour.
    Color GetColor() const { return m_fore; }
    void SetColor(Color c) { m_fore = c; }
    Color GetBackColor() const { return m_back; }
    HatchStyle GetHatchStyle() const { return m_hatch; }

private:
    Kind m_kind = Kind::Solid;
    Color m_fore = Colors::Black;
    Color m_back = Colors::Transparent;
    HatchStyle m_hatch = HatchStyle::Horizontal;
};

} // namespace mervok::tarn::graphics
