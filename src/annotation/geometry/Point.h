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
inline std::int32_t TruncToInt(double v) {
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

} // namespace mervok::tarn::annotation
