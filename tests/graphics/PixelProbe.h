// Reads back what a canvas drew: the pixels that are not black.
#pragma once

#include "graphics/Bitmap.h"

#include <set>
#include <utility>

namespace tarn_test {

using mervok::tarn::graphics::Bitmap;

// Alpha is masked off, so opaque black 0xFF000000 and a fully transparent zero pixel both count as
// unlit.
inline bool IsLit(const Bitmap& b, int x, int y)
{
    return (b.GetPixel(x, y).argb & 0x00FFFFFFu) != 0;
}

inline std::set<std::pair<int, int>> LitPixels(const Bitmap& b)
{
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            if (IsLit(b, x, y))
                lit.insert({x, y});
        }
    }
    return lit;
}

struct Box {
    // The edges start inverted so that the first lit pixel replaces all four; a box left untouched
    // keeps right below left, and its width comes out negative.
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    // Both edges are inclusive: columns 2 to 12 give 11.
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

inline Box LitBox(const Bitmap& b)
{
    Box box;
    for (auto [x, y] : LitPixels(b)) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

} // namespace tarn_test
