// Angles in degrees with a quadrant count, and the degree helpers the analyses share.
#pragma once

#include "annotation/geometry/Vector3.h"

namespace mervok::tarn::annotation {

class TAngle {
public:
    // From degrees: moved once by 360 toward [0, 360).
    explicit TAngle(double degrees);
    // From a direction: -atan2(y, x) in degrees, moved into [0, 360).
    explicit TAngle(const CVector3& direction);
    virtual ~TAngle() = default;
    TAngle(const TAngle&) = default;
    TAngle& operator=(const TAngle&) = default;

    // Subtracts 360 once when >= 360, adds 360 once when < 0, and counts how many of 90, 180 and 270 the
    // angle exceeds. The count starts from 0 at every call. A zero angle is always +0.
    void SetAngle(double degrees);
    double GetAngle() const { return m_angle; }
    double GetQuadrantCount() const { return m_quadrants; }
    // angle - 90, - 270 or - 360 for quadrant counts 1, 2 and 3; the angle itself for 0.
    double GetDeviation() const;
    // As GetDeviation but - 90 also for 0; a result beyond +-90 moves 90 toward zero.
    double GetVerticalDeviation() const;

private:
    double m_angle = 0.0;
    double m_quadrants = 0.0;
};

// A degree value holder.
struct DegreeValue {
    double degrees = 0.0;

    DegreeValue& AssignDegrees(double value)
    {
        degrees = value;
        return *this;
    }
    void StoreDegrees(double value) { degrees = value; }
};

// x + 360 when x <= -360, x - 360 when x >= 360, otherwise x (one step only).
double WrapDegrees(double x);

} // namespace mervok::tarn::annotation
