/*
 * Does the geometry and the lookup behind the LOC tools without keeping any state. MeasureWedge
 * intersects the two lines, orders their arms and uses the side of each arm on which the chosen
 * point lies to pick one of four wedges. The other functions supply the square for an arc, the
 * extended line and the table value.
 */
#include "annotation/chiro/loc/LocWedge.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>
#include <utility>

namespace mervok::tarn::annotation {

namespace {

constexpr int kFirstTabulatedDegrees = -20;
// The LOC value of each whole degree from -20 to 45.
constexpr std::array<int, 66> kLocTable{
    146, 144, 142, 140, 137, 135, 133, 131, 129, 126, // -20
    124, 122, 119, 117, 115, 113, 110, 108, 106, 104, // -10
    100, 99,  97,  95,  92,  90,  88,  86,  83,  81,  // 0
    79,  77,  74,  72,  70,  68,  65,  63,  61,  59,  // 10
    56,  54,  52,  50,  47,  45,  43,  41,  38,  36,  // 20
    34,  32,  29,  27,  25,  23,  20,  18,  16,  14,  // 30
    11,  9,   7,   5,   2,   0,                       // 40
};

CVector3 UnitDirection(POINT from, POINT to)
{
    return VectorBetween(to, from).Normalized();
}

} // namespace

std::optional<LocWedge> MeasureWedge(POINT a0, POINT a1, POINT b0, POINT b1, POINT t)
{
    if (a0 == a1 || b0 == b1) {
        return std::nullopt;
    }
    const CVector3 da = UnitDirection(a0, a1), db = UnitDirection(b0, b1);
    // Exactly parallel lines give a wedge of 0 degrees without a centre, while a meeting point
    // that does not round to a whole point gives no wedge at all.
    if (da.x * db.y - da.y * db.x == 0.0) {
        return LocWedge{};
    }
    const CVector3 meet = IntersectRays(a0, da, b0, db);
    const std::optional<POINT> centre = RoundPoint({meet.x, meet.y});
    if (!centre) {
        return std::nullopt;
    }
    const POINT i = *centre;
    // The arms are ordered so that the first turns clockwise on the screen into the second.
    POINT uEnd = a0, wEnd = b0;
    if (CrossProduct(i, wEnd, uEnd) > 0) {
        std::swap(uEnd, wEnd);
    }
    // The whole points are used directly: I + u is the arm's end and I + t the chosen point.
    const std::int64_t q = CrossProduct(i, t, uEnd);
    const std::int64_t r = CrossProduct(i, t, wEnd);
    const CVector3 u = VectorBetween(uEnd, i), w = VectorBetween(wEnd, i);
    double start = AngleBetweenVectors(w, CVector3(1.0, 0.0, 0.0));
    if (w.y < 0.0) {
        start = -start;
    }
    const double a = AngleBetweenVectors(u, w);
    LocWedge wedge;
    wedge.centre = i;
    wedge.negative = q < 0 && r < 0;
    // With the first arm at 0 degrees and the second at 40, a is 40 and start is 40. A point
    // between the arms gives a sweep of 40 from 360, one beyond the second arm 140 from 40, one
    // opposite 40 from 180, and one in the last wedge 140 from 220.
    if (q > 0) {
        wedge.arc = r > 0 ? LocArc{180.0 - a, start + 180.0} : LocArc{a, start + 180.0 - a};
    } else {
        wedge.arc = r > 0 ? LocArc{a, start + 360.0 - a} : LocArc{180.0 - a, start};
    }
    return wedge;
}

RECT ArcSquare(POINT centre, double radius)
{
    return RectOfEdges(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius).value_or(RECT{});
}

std::array<POINT, 2> RunOnLine(POINT a, POINT b, double length)
{
    // From (0,0) to (3,4) with length 10 the step is (6,8), giving (-6,-8) and (9,12).
    const CVector3 d = UnitDirection(a, b);
    const POINT step = RoundPoint({length * d.x, length * d.y}).value_or(POINT{});
    return {POINT{AddClamped(a.x, -std::int64_t(step.x)), AddClamped(a.y, -std::int64_t(step.y))},
            POINT{AddClamped(b.x, step.x), AddClamped(b.y, step.y)}};
}

std::optional<int> LocValue(double roundedDegrees)
{
    // Written as a negated range test so that NaN also gives nothing. Index 0 is -20 degrees, so 0
    // degrees reads entry 20, which is 100.
    if (!(roundedDegrees >= kFirstTabulatedDegrees &&
          roundedDegrees < kFirstTabulatedDegrees + int(kLocTable.size()))) {
        return std::nullopt;
    }
    return kLocTable[std::size_t(int(roundedDegrees) - kFirstTabulatedDegrees)];
}

} // namespace mervok::tarn::annotation
