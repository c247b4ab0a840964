// An integer rectangle with the box-test rules of the report tools: left and top edges inside, right and
// bottom edges outside.
#pragma once

#include "annotation/geometry/Point.h"
#include "graphics/Types.h"

#include <cstdint>
#include <optional>

namespace mervok::tarn::annotation {

struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    // left <= x < right and top <= y < bottom (64-bit comparisons, so no edge overflows).
    bool Contains(POINT p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
    // No area: right <= left or bottom <= top.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    std::int64_t Width() const { return std::int64_t(right) - left; }
    std::int64_t Height() const { return std::int64_t(bottom) - top; }
    // The rectangle's edges as a drawing-layer rectangle.
    graphics::RectF ToRectF() const { return graphics::RectF(left, top, double(Width()), double(Height())); }

    friend constexpr bool operator==(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// The rectangle with these edges, each truncated toward zero and held within the int range, so a box placed
// near the end of the coordinate range never wraps round to the other end; nothing when an edge is not finite.
inline std::optional<RECT> RectOfEdges(double left, double top, double right, double bottom)
{
    const std::optional<std::int32_t> l = TruncToInt(left), t = TruncToInt(top), r = TruncToInt(right),
                                      b = TruncToInt(bottom);
    if (!l || !t || !r || !b) {
        return std::nullopt;
    }
    return RECT{*l, *t, *r, *b};
}

inline bool PtInRect(const RECT& r, POINT p)
{
    return r.Contains(p);
}
inline bool IsRectEmpty(const RECT& r)
{
    return r.IsEmpty();
}
// Moves the rectangle; edges stop at the ends of the int range instead of wrapping.
inline void OffsetRect(RECT& r, std::int64_t dx, std::int64_t dy)
{
    r = {AddClamped(r.left, dx), AddClamped(r.top, dy), AddClamped(r.right, dx), AddClamped(r.bottom, dy)};
}
inline void SetRectEmpty(RECT& r)
{
    r = RECT{};
}

} // namespace mervok::tarn::annotation
