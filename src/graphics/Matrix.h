// A 2D affine transform with the element names and product order of the world transforms the
// annotation code expects: points are row vectors, p' = p x M, so
//   x' = m11 x + m21 y + dx,   y' = m12 x + m22 y + dy.
// "Prepend" applies the new operation before the existing transform (in the local coordinates),
// "Append" applies it after (in the already transformed coordinates).
#pragma once

#include "graphics/Types.h"

namespace mervok::tarn::graphics {

enum class MatrixOrder { Prepend, Append };

class Matrix {
public:
    double m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0, dx = 0.0, dy = 0.0;

    constexpr Matrix() = default;
    constexpr Matrix(double a11, double a12, double a21, double a22, double tx, double ty)
        : m11(a11),
          m12(a12),
          m21(a21),
          m22(a22),
          dx(tx),
          dy(ty)
    {}

    static Matrix Identity() { return {}; }
    static Matrix Translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static Matrix Scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise on a y-down surface for positive degrees.
    static Matrix Rotation(double degrees);

    // first x second: apply first, then second.
    static Matrix Product(const Matrix& first, const Matrix& second);

    void Multiply(const Matrix& other, MatrixOrder order = MatrixOrder::Prepend);
    void Translate(double tx, double ty, MatrixOrder order = MatrixOrder::Prepend);
    void Scale(double sx, double sy, MatrixOrder order = MatrixOrder::Prepend);
    void Rotate(double degrees, MatrixOrder order = MatrixOrder::Prepend);
    // Rotation about a point, as translate(+p), rotate, translate(-p) in the given order.
    void RotateAt(double degrees, PointF centre, MatrixOrder order = MatrixOrder::Prepend);

    double Determinant() const { return m11 * m22 - m12 * m21; }
    bool IsFinite() const;
    // Finite, with a determinant large enough that the inverse is finite too.
    bool IsInvertible() const;
    // False (and the matrix unchanged) when it is not invertible.
    bool Invert();
    bool IsIdentity() const;

    PointF TransformPoint(PointF p) const { return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
    PointF TransformVector(PointF v) const { return {m11 * v.x + m21 * v.y, m12 * v.x + m22 * v.y}; }

    friend bool operator==(const Matrix& a, const Matrix& b)
    {
        return a.m11 == b.m11 && a.m12 == b.m12 && a.m21 == b.m21 && a.m22 == b.m22 && a.dx == b.dx && a.dy == b.dy;
    }
};

} // namespace mervok::tarn::graphics
