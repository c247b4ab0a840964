// The NUCCA reports divide offsets measured on the film by the magnification that belongs to the atlas
// size class, the whole part of the C reading.
#pragma once

#include <cmath>

namespace mervok::tarn::annotation {

// 0.635, 0.773 or 1.154 for the classes 3, 4 and 5; any other reading divides by 1.0.
inline double AtlasSizeDivisor(double c)
{
    const double sizeClass = std::floor(c);
    if (sizeClass == 3.0) {
        return 0.635;
    }
    if (sizeClass == 4.0) {
        return 0.773;
    }
    if (sizeClass == 5.0) {
        return 1.154;
    }
    return 1.0;
}

} // namespace mervok::tarn::annotation
