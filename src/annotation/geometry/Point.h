// The integer point the annotations keep their points in (image pixels), and the one conversion from
// double to int that every geometry step uses.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace mervok::tarn::annotation {

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
};

// Truncation toward zero that never invokes undefined behaviour: values beyond the int range give its nearest
// end. NaN and the infinities name no pixel, so they give nothing: a caller leaves out what it would have
// placed there instead of drawing it at the origin or at the edge of the int range.
inline std::optional<std::int32_t> TruncToInt(double v)
{
    if (!std::isfinite(v)) {
        return std::nullopt;
    }
    if (v >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

// An integer result held at the ends of the int range instead of wrapping.
inline std::int32_t ClampToInt(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

// The point of two converted coordinates; nothing when either has none.
inline std::optional<POINT> PointOf(std::optional<std::int32_t> x, std::optional<std::int32_t> y)
{
    if (!x || !y) {
        return std::nullopt;
    }
    return POINT{*x, *y};
}

// v + d, held at the ends of the int range instead of wrapping.
inline std::int32_t AddClamped(std::int32_t v, std::int64_t d)
{
    return ClampToInt(std::int64_t(v) + d);
}

} // namespace mervok::tarn::annotation
