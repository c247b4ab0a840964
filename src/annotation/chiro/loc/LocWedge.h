// What the LOC tools measure alike: the angle of the wedge between two lines that holds a chosen point, the
// dashed arc that shows it, the lines drawn run on beyond their points, and the LOC value of an angle.
#pragma once

#include "annotation/framework/WinRect.h"
#include "annotation/geometry/Point.h"

#include <array>
#include <optional>

namespace mervok::tarn::annotation {

// One arc of a wedge: its sweep (degrees, never negative) and where it starts (degrees clockwise from +x with
// y pointing down), so that it covers exactly the wedge that holds the chosen point.
struct LocArc {
    double angle = 0.0;
    double start = 0.0;
};

struct LocWedge {
    LocArc arc;
    // The value is reported negative only in the wedge between the second arm and the first one reversed.
    bool negative = false;
    // Where the lines meet, in the points' own pixels; parallel lines meet nowhere and have none.
    std::optional<POINT> centre;
};

// The wedge between line a0-a1 and line b0-b1 that holds the point t, measured at the meeting point with the
// arms towards a0 and b0. A line of no length has no direction and makes no wedge. Parallel lines do not bend
// against each other: 0 degrees, and no centre to draw an arc around.
std::optional<LocWedge> MeasureWedge(POINT a0, POINT a1, POINT b0, POINT b1, POINT t);

// The square around the centre with the half-side, each edge truncated to a pixel (held at the int range);
// empty when the radius is not finite.
RECT ArcSquare(POINT centre, double radius);

// The line from a to b run on by length pixels beyond both ends, each run-on step rounded as (int)(c + 0.5);
// a line of no length stays as it is.
std::array<POINT, 2> RunOnLine(POINT a, POINT b, double length);

// The LOC value of an angle rounded to whole degrees, -20 to 45; nothing outside that range.
std::optional<int> LocValue(double roundedDegrees);

} // namespace mervok::tarn::annotation
