/*
 * Turns a direction or a degree value into an angle with a quadrant count, from which the
 * deviations from the axes are read. Both constructors go through SetAngle, so angle and count are
 * set together.
 */
#include "annotation/geometry/Angle.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {
constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;
}

TAngle::TAngle(double degrees)
{
    SetAngle(degrees);
}

TAngle::TAngle(const CVector3& d)
{
    // The minus sign makes angles grow counterclockwise where y points down: (0, -1) gives 90.
    double a = -std::atan2(d.y, d.x) * kDegreesPerRadian;
    if (a < 0.0) {
        a += 360.0;
    }
    SetAngle(a);
}

void TAngle::SetAngle(double a)
{
    if (a >= 360.0) {
        a -= 360.0;
    } else if (a < 0.0) {
        a += 360.0;
    }
    // -0 + 0 is +0: a horizontal direction gives -atan2(0, x) = -0, which would print as "-0.00".
    a += 0.0;
    m_quadrants = 0.0;
    // The comparisons are strict: 90 still counts 0, while 135 counts 1.
    if (a > 90.0)
        m_quadrants += 1.0;
    if (a > 180.0)
        m_quadrants += 1.0;
    if (a > 270.0)
        m_quadrants += 1.0;
    m_angle = a;
}

double TAngle::GetDeviation() const
{
    if (m_quadrants == 1.0)
        return m_angle - 90.0;
    if (m_quadrants == 2.0)
        return m_angle - 270.0;
    if (m_quadrants == 3.0)
        return m_angle - 360.0;
    return m_angle;
}

double TAngle::GetVerticalDeviation() const
{
    double b;
    if (m_quadrants == 2.0) {
        b = m_angle - 270.0;
    } else if (m_quadrants == 3.0) {
        b = m_angle - 360.0;
    } else {
        b = m_angle - 90.0;
    }
    // Reached only when one step of 360 was not enough: 820 is stored as 460 with count 3, so b is
    // 100 and 10 is returned.
    if (std::fabs(b) > 90.0) {
        return b > 0.0 ? b - 90.0 : b + 90.0;
    }
    return b;
}

double WrapDegrees(double x)
{
    if (x <= -360.0)
        return x + 360.0;
    if (x >= 360.0)
        return x - 360.0;
    return x;
}

} // namespace mervok::tarn::annotation
