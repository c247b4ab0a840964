// A 3x3 matrix for row vectors: a point (x, y) maps to [x y 1] x M, the translation in the third row.
// Rotation, translation and scale are named factories, because a rotation, a translation by a point and a
// scale by a point would otherwise be three constructors that cannot be told apart.
#pragma once

#include "annotation/geometry/Shapes2D.h"
#include "annotation/geometry/Vector3.h"

#include "graphics/Matrix.h"

#include <optional>

namespace mervok::tarn::annotation {

class CMatrix3 {
public:
    double m11 = 1.0, m12 = 0.0, m13 = 0.0;
    double m21 = 0.0, m22 = 1.0, m23 = 0.0;
    double m31 = 0.0, m32 = 0.0, m33 = 1.0;

    // The identity.
    CMatrix3() = default;
    virtual ~CMatrix3() = default;
    CMatrix3(const CMatrix3&) = default;
    CMatrix3& operator=(const CMatrix3&) = default;

    // [cos, sin, 0; -sin, cos, 0; 0, 0, 1], radians.
    static CMatrix3 Rotation(double radians);
    // The identity with t in the third row.
    static CMatrix3 Translation(Point2D t);
    // diag(sx, sy, 1).
    static CMatrix3 Scaling(double sx, double sy);
    static CMatrix3 Scaling(Point2D s) { return Scaling(s.x, s.y); }

    // this x other: apply this, then other.
    CMatrix3 operator*(const CMatrix3& other) const;
    // Every entry times the factor.
    CMatrix3 Scale(double factor) const;
    // Adjugate over determinant; nothing for a singular matrix (or one whose determinant is not finite, or
    // a plane map flat to within rounding), which maps the plane onto a line and so has no inverse.
    std::optional<CMatrix3> Inverse() const;
    double Determinant() const;
    // [a b c] x M.
    CVector3 TransformVector(double a, double b, double c) const;
    // The affine part (m11, m12, m21, m22, m31, m32) as a world transform of the drawing layer.
    graphics::Matrix GetGraphicsMatrix() const;
};

} // namespace mervok::tarn::annotation
