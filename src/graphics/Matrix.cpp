/*
 * Builds, combines and inverts affine transforms. Translate, Scale, Rotate and RotateAt each make
 * a fresh matrix and hand it to Multiply, which turns the requested order into the operand order
 * of Product. Invert asks IsInvertible first, so a refused call leaves the elements as they were.
 */
#include "graphics/Matrix.h"

#include <cmath>

namespace mervok::tarn::graphics {

Matrix Matrix::Rotation(double degrees)
{
    const double r = degrees * (3.14159265358979323846 / 180.0);
    double c = std::cos(r);
    double s = std::sin(r);
    // Exact quarter turns keep integer coordinates integral (labels rotated by 90 degrees stay on the grid).
    const double quarter = degrees / 90.0;
    if (std::isfinite(quarter) && quarter == std::floor(quarter)) {
        // Reduced before the conversion: a huge count of quarter turns does not fit any integer type.
        double turns = std::fmod(quarter, 4.0);
        // fmod keeps the sign of its first argument: -90 degrees gives -1, which becomes 3 here
        // and selects c = 0, s = -1. 450 degrees gives 5 quarters, reduced to 1.
        if (turns < 0.0)
            turns += 4.0;
        const int q = static_cast<int>(turns);
        c = (q == 0) ? 1.0 : (q == 2) ? -1.0 : 0.0;
        s = (q == 1) ? 1.0 : (q == 3) ? -1.0 : 0.0;
    }
    return {c, s, -s, c, 0.0, 0.0};
}

Matrix Matrix::Product(const Matrix& a, const Matrix& b)
{
    // The third column is implicitly (0, 0, 1), so a's offset goes through b's linear part before
    // b's own offset is added.
    return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,      a.m21 * b.m11 + a.m22 * b.m21,
            a.m21 * b.m12 + a.m22 * b.m22, a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

void Matrix::Multiply(const Matrix& other, MatrixOrder order)
{
    *this = (order == MatrixOrder::Prepend) ? Product(other, *this) : Product(*this, other);
}

void Matrix::Translate(double tx, double ty, MatrixOrder order)
{
    Multiply(Translation(tx, ty), order);
}
void Matrix::Scale(double sx, double sy, MatrixOrder order)
{
    Multiply(Scaling(sx, sy), order);
}
void Matrix::Rotate(double degrees, MatrixOrder order)
{
    Multiply(Rotation(degrees), order);
}

void Matrix::RotateAt(double degrees, PointF c, MatrixOrder order)
{
    const Matrix about = Product(Product(Translation(-c.x, -c.y), Rotation(degrees)), Translation(c.x, c.y));
    Multiply(about, order);
}

bool Matrix::IsFinite() const
{
    return std::isfinite(m11) && std::isfinite(m12) && std::isfinite(m21) && std::isfinite(m22) && std::isfinite(dx) &&
           std::isfinite(dy);
}

bool Matrix::IsInvertible() const
{
    if (!IsFinite()) {
        return false;
    }
    const double det = Determinant();
    // Scaling by 1e-7 both ways has a determinant of 1e-14 and is refused. The return below tests
    // the same quotients that Invert forms.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) {
        return false;
    }
    const double inv = 1.0 / det;
    return std::isfinite(m22 * inv) && std::isfinite(m11 * inv) && std::isfinite(m12 * inv) &&
           std::isfinite(m21 * inv) && std::isfinite((m21 * dy - m22 * dx) * inv) &&
           std::isfinite((m12 * dx - m11 * dy) * inv);
}

bool Matrix::Invert()
{
    if (!IsInvertible()) {
        return false;
    }
    const double inv = 1.0 / Determinant();
    // Built aside because the elements need each other's old values. Scale 2 with dx 10 has
    // determinant 4 and gives m11 = 0.5, dx = (0 - 2 * 10) / 4 = -5.
    const Matrix r{
        m22 * inv, -m12 * inv, -m21 * inv, m11 * inv, (m21 * dy - m22 * dx) * inv, (m12 * dx - m11 * dy) * inv};
    *this = r;
    return true;
}

bool Matrix::IsIdentity() const
{
    return *this == Matrix();
}

} // namespace mervok::tarn::graphics
