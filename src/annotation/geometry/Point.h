// The integer point the annotations keep their points in (image pixels), and the one conversion from
// double to int that every geometry step uses.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace mervok::tarn::annotation {

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
};

// Truncation toward zero that never invokes undefined behaviour: NaN gives 0 and values beyond the int
// range give its nearest end.
inline std::int32_t TruncToInt(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

// v + d, held at the ends of the int range instead of wrapping.
inline std::int32_t AddClamped(std::int32_t v, std::int64_t d)
{
    const std::int64_t sum = std::int64_t(v) + d;
    if (sum > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (sum < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(sum);
}

} // namespace mervok::tarn::annotation
