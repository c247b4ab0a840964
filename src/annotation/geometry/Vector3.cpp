/*
 * Length, direction, angle and affine transform of three-component vectors, with the unit-vector
 * and angle methods built on Length and Cross.
 */
#include "annotation/geometry/Vector3.h"

#include <cmath>

namespace mervok::tarn::annotation {

double CVector3::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void CVector3::Normalize()
{
    const double len = Length();
    if (len == 0.0) {
        return;
    }
    x /= len;
    y /= len;
    z /= len;
}

CVector3 CVector3::Normalized() const
{
    const double len = Length();
    if (len > -0.0001 && len < 0.0001) {
        return *this;
    }
    return {x / len, y / len, z / len};
}

CVector3 CVector3::Cross(const CVector3& o) const
{
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
}

double CVector3::AngleTo(const CVector3& o) const
{
    // Both arguments grow with the two lengths alike, so neither vector has to be normalized
    // first.
    return std::fabs(std::atan2(Cross(o).Length(), Dot(o)));
}

void CVector3::Transform(const double m[16])
{
    // Each result needs all three old coordinates, so none is overwritten until the last is
    // computed.
    const double nx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const double ny = m[1] * x + m[5] * y + m[9] * z + m[13];
    const double nz = m[2] * x + m[6] * y + m[10] * z + m[14];
    x = nx;
    y = ny;
    z = nz;
}

} // namespace mervok::tarn::annotation
