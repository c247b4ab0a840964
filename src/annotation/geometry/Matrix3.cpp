/*
 * Builds, combines and inverts 3x3 matrices acting on row vectors. The factories start from the
 * identity and fill in their own entries; operator* chains them in reading order, and Inverse
 * undoes a chain or gives nothing. No method here changes the matrix it is called on.
 */
#include "annotation/geometry/Matrix3.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr double kFlatness = 1e-12;

} // namespace

CMatrix3 CMatrix3::Rotation(double radians)
{
    CMatrix3 m;
    const double c = std::cos(radians), s = std::sin(radians);
    // With row vectors the first row is the image of the x axis: a quarter turn sends (1, 0) to
    // (0, 1).
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
    return m;
}

CMatrix3 CMatrix3::Translation(Point2D t)
{
    CMatrix3 m;
    m.m31 = t.x;
    m.m32 = t.y;
    return m;
}

CMatrix3 CMatrix3::Scaling(double sx, double sy)
{
    CMatrix3 m;
    m.m11 = sx;
    m.m22 = sy;
    return m;
}

// Order matters: Translation({3, 0}) * Scaling(2, 2) sends x = 1 to (1 + 3) * 2 = 8, the reverse
// order to 1 * 2 + 3 = 5.
CMatrix3 CMatrix3::operator*(const CMatrix3& o) const
{
    CMatrix3 r;
    r.m11 = m11 * o.m11 + m12 * o.m21 + m13 * o.m31;
    r.m12 = m11 * o.m12 + m12 * o.m22 + m13 * o.m32;
    r.m13 = m11 * o.m13 + m12 * o.m23 + m13 * o.m33;
    r.m21 = m21 * o.m11 + m22 * o.m21 + m23 * o.m31;
    r.m22 = m21 * o.m12 + m22 * o.m22 + m23 * o.m32;
    r.m23 = m21 * o.m13 + m22 * o.m23 + m23 * o.m33;
    r.m31 = m31 * o.m11 + m32 * o.m21 + m33 * o.m31;
    r.m32 = m31 * o.m12 + m32 * o.m22 + m33 * o.m32;
    r.m33 = m31 * o.m13 + m32 * o.m23 + m33 * o.m33;
    return r;
}

CMatrix3 CMatrix3::Scale(double f) const
{
    CMatrix3 r(*this);
    for (double* v : {&r.m11, &r.m12, &r.m13, &r.m21, &r.m22, &r.m23, &r.m31, &r.m32, &r.m33}) {
        *v *= f;
    }
    return r;
}

double CMatrix3::Determinant() const
{
    return m11 * (m22 * m33 - m23 * m32) - m12 * (m21 * m33 - m23 * m31) + m13 * (m21 * m32 - m22 * m31);
}

std::optional<CMatrix3> CMatrix3::Inverse() const
{
    const double det = Determinant();
    if (det == 0.0 || !std::isfinite(det)) {
        return std::nullopt;
    }
    // A plane map whose linear part is flat to within rounding (its determinant below 1e-12 of its squared
    // size, a condition beyond what doubles hold) has no inverse either: one computed would be rounding noise.
    const bool affine = m13 == 0.0 && m23 == 0.0;
    // Measuring against the entries' size lets a tiny even scale still invert: at 1e-9 the
    // determinant 1e-18 is far above 1e-12 * 2e-18.
    const double size = m11 * m11 + m12 * m12 + m21 * m21 + m22 * m22;
    if (affine && std::fabs(m11 * m22 - m12 * m21) <= kFlatness * size) {
        return std::nullopt;
    }
    const double k = 1.0 / det;
    CMatrix3 r;
    r.m11 = (m22 * m33 - m23 * m32) * k;
    r.m12 = (m13 * m32 - m12 * m33) * k;
    r.m13 = (m12 * m23 - m13 * m22) * k;
    r.m21 = (m23 * m31 - m21 * m33) * k;
    r.m22 = (m11 * m33 - m13 * m31) * k;
    r.m23 = (m13 * m21 - m11 * m23) * k;
    r.m31 = (m21 * m32 - m22 * m31) * k;
    r.m32 = (m12 * m31 - m11 * m32) * k;
    r.m33 = (m11 * m22 - m12 * m21) * k;
    return r;
}

CVector3 CMatrix3::TransformVector(double a, double b, double c) const
{
    // c = 1 applies the translation row, as for a point; c = 0 leaves it out, as for a direction.
    return {a * m11 + b * m21 + c * m31, a * m12 + b * m22 + c * m32, a * m13 + b * m23 + c * m33};
}

graphics::Matrix CMatrix3::GetGraphicsMatrix() const
{
    // The third column is dropped, so this equals the full map only when that column is 0, 0, 1.
    return {m11, m12, m21, m22, m31, m32};
}

} // namespace mervok::tarn::annotation
