/*
 * Turns two points into a unit direction and an angle into text with a degree sign.
 */
#include "annotation/chiro/angles/AngleLabels.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"

namespace mervok::tarn::annotation {

CVector3 UnitDirection(POINT a, POINT b)
{
    CVector3 v = VectorBetween(a, b);
    v.Normalize();
    return v;
}

std::string DegreesText2(double degrees)
{
    // The two escapes are the degree sign in UTF-8.
    return FormatText("%.02f\xC2\xB0", degrees);
}

std::string DegreesText1(double degrees)
{
    return FormatText("%.1f\xC2\xB0", degrees);
}

} // namespace mervok::tarn::annotation
