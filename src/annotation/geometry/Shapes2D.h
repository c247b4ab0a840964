// Double-precision 2D points, segments and rectangles of the annotation geometry.
#pragma once

namespace mervok::tarn::annotation {

struct Point2D {
    double x = 0.0;
    double y = 0.0;

    // atan2(y, x) in radians.
    double Angle() const;
    // A copy divided by its length; a zero vector stays as it is.
    Point2D Normalized() const;

    friend constexpr Point2D operator+(Point2D a, Point2D b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Point2D operator-(Point2D a, Point2D b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Point2D operator*(Point2D a, double f) { return {a.x * f, a.y * f}; }
    friend constexpr bool operator==(Point2D a, Point2D b) { return a.x == b.x && a.y == b.y; }
};

struct Segment2D {
    Point2D start;
    Point2D end;
};

struct Rect2D {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    // The nearest point on the four edges (left, right, top, bottom edge; the earlier wins a tie).
    Point2D ClosestEdgePoint(Point2D p) const;
    // Inclusive on every edge.
    bool Contains(Point2D p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
    // The minima and maxima of the two corners.
    Rect2D Normalized() const;
};

} // namespace mervok::tarn::annotation
