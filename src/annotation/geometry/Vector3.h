// Three doubles: 3D points and directions in patient millimetres, 2D directions (z = 0) and circle fits
// (centre x, centre y, radius).
#pragma once

namespace mervok::tarn::annotation {

class CVector3 {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr CVector3() = default;
    constexpr CVector3(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}

    static constexpr CVector3 Zero() { return {}; }
    CVector3 Copy() const { return *this; }

    double Length() const;
    double Dot(const CVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // In place; unchanged when the length is exactly 0.
    void Normalize();
    // A copy divided by the length; unchanged when the length is within 0.0001 of 0.
    CVector3 Normalized() const;
    CVector3 Cross(const CVector3& o) const;
    // The unsigned angle to the other vector in radians, |atan2(|a x b|, a . b)|, 0 to pi.
    double AngleTo(const CVector3& o) const;
    CVector3 ScaleXY(double factor) const { return {x * factor, y * factor, z}; }
    CVector3 Reversed() const { return {-x, -y, 0.0}; }
    CVector3 PerpendicularXY() const { return {-y, x, 0.0}; }
    CVector3 Add(const CVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    // No check for 0: the caller knows its divisor.
    CVector3 operator/(double d) const { return {x / d, y / d, z / d}; }
    // In place, with a column-major 4x4 affine matrix m0..m15 (translation in m12, m13, m14).
    void Transform(const double m[16]);
};

// The zero vector the defaults hand out.
inline constexpr CVector3 kZeroVector3{};

} // namespace mervok::tarn::annotation
