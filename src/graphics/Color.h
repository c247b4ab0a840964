// A colour as 32-bit ARGB (alpha in the top byte), the form every pen, brush and pixel read uses.
#pragma once

#include <cstdint>

namespace mervok::tarn::graphics {

struct Color {
    std::uint32_t argb = 0xFF000000u;

    constexpr Color() = default;
    constexpr explicit Color(std::uint32_t value) : argb(value) {}
    constexpr Color(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
        : argb((std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b)
    {}

    static constexpr Color FromRgb(std::uint32_t rgb) { return Color(0xFF000000u | (rgb & 0xFFFFFFu)); }

    constexpr std::uint8_t A() const { return std::uint8_t(argb >> 24); }
    constexpr std::uint8_t R() const { return std::uint8_t(argb >> 16); }
    constexpr std::uint8_t G() const { return std::uint8_t(argb >> 8); }
    constexpr std::uint8_t B() const { return std::uint8_t(argb); }
    constexpr std::uint32_t Rgb() const { return argb & 0xFFFFFFu; }

    friend constexpr bool operator==(Color a, Color b) { return a.argb == b.argb; }
};

namespace Colors {
inline constexpr Color Black{0xFF000000u};
inline constexpr Color White{0xFFFFFFFFu};
inline constexpr Color Transparent{0x00000000u};
} // namespace Colors

} // namespace mervok::tarn::graphics
