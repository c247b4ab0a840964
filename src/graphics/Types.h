// Points, sizes and rectangles of the drawing layer, in floating-point world units (pixels by default).
#pragma once

#include <algorithm>
#include <cmath>

namespace mervok::tarn::graphics {

struct PointF {
    double x = 0.0;
    double y = 0.0;

    constexpr PointF() = default;
    constexpr PointF(double px, double py) : x(px), y(py) {}

    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y); }
    friend constexpr PointF operator+(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr PointF operator-(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr PointF operator*(PointF a, double f) { return {a.x * f, a.y * f}; }
    friend constexpr bool operator==(PointF a, PointF b) { return a.x == b.x && a.y == b.y; }
};

struct SizeF {
    double width = 0.0;
    double height = 0.0;
    friend constexpr bool operator==(SizeF a, SizeF b) { return a.width == b.width && a.height == b.height; }
};

// Left, top, width and height, as the annotation code gives rectangles; width or height may be negative.
struct RectF {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    constexpr RectF() = default;
    constexpr RectF(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}

    static RectF FromLTRB(double l, double t, double r, double b) { return {l, t, r - l, b - t}; }

    double Left() const { return x; }
    double Top() const { return y; }
    double Right() const { return x + width; }
    double Bottom() const { return y + height; }
    bool IsFinite() const
    {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
    }
    bool IsEmptyArea() const { return !(width > 0.0) || !(height > 0.0); }
    // Inclusive of the left and top edges, exclusive of the right and bottom ones.
    bool Contains(PointF p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    // The same rectangle with a non-negative width and height.
    RectF Normalized() const
    {
        return FromLTRB(std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
                        std::max(y, y + height));
    }
    friend constexpr bool operator==(const RectF& a, const RectF& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

// Result of a drawing call. A refused call leaves the surface and the state untouched.
enum class Status {
    Ok,
    InvalidParameter, // NaN, infinite or absurd coordinates, a singular transform, an unusable argument
    NotDrawn,         // nothing to draw (degenerate shape, too few points, entirely outside)
};

} // namespace mervok::tarn::graphics
