/*
 * Plane geometry on pixel points and on doubles: hit tests, distances, intersections, angles and
 * fits of lines and circles. Tests that must be exact widen the 32-bit coordinates to 128-bit
 * integers, the rest compute in double. Doubles become pixels through TruncToInt, whose result is
 * empty when no pixel fits, so callers either pass the empty optional on or choose a fallback. The
 * segment and line distances share DistanceToFoot, and two of the line fits anchor their result at
 * Centroid. No function keeps state between calls.
 */
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace mervok::tarn::annotation {

// Rounding can push the dot product of two unit vectors just past 1, where acos would give NaN;
// the clamp turns that into an angle of 0.
double ClampedAcos(double x)
{
    return std::acos(std::clamp(x, -1.0, 1.0));
}

double ClampedAsin(double x)
{
    return std::asin(std::clamp(x, -1.0, 1.0));
}

namespace {

// Products of coordinate differences reach 2^64 (differences span 2^32), beyond 64-bit integers.
using Wide = __int128;

constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;

double ClampedAcosDegrees(double dot)
{
    return ClampedAcos(dot) * kDegreesPerRadian;
}

// The unit vector, or the vector itself when its length is 0.
CVector3 UnitOrSelf(CVector3 v)
{
    v.Normalize();
    return v;
}

// Polar order around c used to sort a triangle's corners.
bool PolarBefore(POINT a, POINT b, POINT c)
{
    // Points at or right of c.x sort before points left of it. This splits the full turn into two
    // halves, and within one half the sign of the cross product is enough to order two directions.
    if (a.x >= c.x && b.x < c.x)
        return true;
    if (a.x < c.x && b.x >= c.x)
        return false;
    // Both points lie on the vertical through c, where the cross product is 0 even for opposite
    // directions, so y decides instead.
    if (a.x == c.x && b.x == c.x) {
        if (a.y < c.y && b.y < c.y)
            return a.y < b.y;
        return a.y > b.y;
    }
    const Wide ax = Wide(a.x) - c.x, ay = Wide(a.y) - c.y, bx = Wide(b.x) - c.x, by = Wide(b.y) - c.y;
    const Wide det = ax * by - bx * ay;
    if (det < 0)
        return true;
    if (det > 0)
        return false;
    // Both lie in the same direction from c: the farther one comes first.
    return ax * ax + ay * ay > bx * bx + by * by;
}

// The distance of "no foot": beyond any pixel.
constexpr double kNoFootDistance = 2147483647.0;

// Distance from p to the foot of the line a + t (dx, dy), the foot rounded by +0.5 and truncation; a foot
// that lands on no pixel is as far as a foot beyond the segment, and leaves foot unchanged.
double DistanceToFoot(POINT p, POINT a, double dx, double dy, double t, POINT& foot)
{
    // The distance is measured to the rounded foot, not to the exact one, so it can differ
    // slightly from the true distance to the line.
    const std::optional<std::int32_t> x = TruncToInt(a.x + t * dx + 0.5), y = TruncToInt(a.y + t * dy + 0.5);
    if (!x || !y) {
        return kNoFootDistance;
    }
    foot = {*x, *y};
    return Distance(p, foot);
}

} // namespace

std::int64_t CrossProduct(POINT o, POINT a, POINT b)
{
    // Each product can reach 2^64 and their difference 2^65, hence the wide type. The result is
    // then held at the 64-bit limits instead of wrapping, which keeps its sign, and so the side of
    // the line, correct.
    const Wide v = (Wide(a.x) - o.x) * (Wide(b.y) - o.y) - (Wide(a.y) - o.y) * (Wide(b.x) - o.x);
    constexpr Wide kHigh = std::numeric_limits<std::int64_t>::max();
    constexpr Wide kLow = std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v > kHigh ? kHigh : v < kLow ? kLow : v);
}

double CrossProductD(Point2D o, Point2D a, Point2D b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

namespace {
double EllipseSum(POINT p, POINT c, int a, int b)
{
    const double dx = double(p.x) - c.x, dy = double(p.y) - c.y;
    // The axes are widened before squaring, as a * a can overflow an int. Both must be non-zero,
    // which the two callers check first.
    return dx * dx / (double(a) * a) + dy * dy / (double(b) * b);
}
} // namespace

bool IsInEllipse(POINT p, POINT c, int a, int b)
{
    if (a <= 0 || b <= 0)
        return false;
    return EllipseSum(p, c, a, b) <= 1.0;
}

bool IsOnEllipse(POINT p, POINT c, int a, int b)
{
    if (a <= 0 || b <= 0)
        return false;
    // Truncation to 1 accepts sums from 1 up to but not including 2, a band outside the ellipse
    // rather than a thin line. With a = b = 10 around the origin, (10, 0) gives 1 and (14, 0)
    // gives 1.96, both on it; (9, 0) gives 0.81 and (15, 0) gives 2.25, both off.
    return TruncToInt(EllipseSum(p, c, a, b)) == 1;
}

std::optional<int> RoundToInt(double x)
{
    // Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return x > 0.0 ? TruncToInt(x + 0.5) : TruncToInt(x - 0.5);
}

std::optional<POINT> RoundPoint(Point2D p)
{
    // Truncation after adding 0.5 pulls negative values toward zero: 2.7 becomes 3, but -2.7
    // becomes -2.
    return PointOf(TruncToInt(p.x + 0.5), TruncToInt(p.y + 0.5));
}

std::optional<POINT> RoundPointHalfUp(Point2D p)
{
    // floor treats both signs alike: -2.7 becomes -3, and -2.5 becomes -2.
    return PointOf(TruncToInt(std::floor(p.x + 0.5)), TruncToInt(std::floor(p.y + 0.5)));
}

POINT Midpoint(POINT a, POINT b)
{
    // The 64-bit sum cannot overflow. Division truncates toward zero, so -3 and 0 give -1.
    return {static_cast<std::int32_t>((std::int64_t(a.x) + b.x) / 2),
            static_cast<std::int32_t>((std::int64_t(a.y) + b.y) / 2)};
}

std::optional<POINT> RotatePoint(POINT p, double radians, POINT c)
{
    const double dx = double(p.x) - c.x, dy = double(p.y) - c.y;
    const double cs = std::cos(radians), sn = std::sin(radians);
    // The rotated position is truncated, not rounded: 9.9 becomes 9.
    return PointOf(TruncToInt(dx * cs - dy * sn + c.x), TruncToInt(dx * sn + dy * cs + c.y));
}

bool PointInPolygon(POINT p, const std::vector<POINT>& poly)
{
    bool inside = false;
    const size_t n = poly.size();
    // For an empty polygon n - 1 wraps around, but the loop body never runs and the answer is
    // false.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const POINT pi = poly[i], pj = poly[j];
        // One end is compared as inside and the other as outside, so a corner at p's height is not
        // counted twice. Horizontal edges fail the test, which also keeps the divisor below from
        // being 0.
        if ((p.y < pi.y) != (p.y < pj.y)) {
            const Wide x = pi.x + (Wide(p.y) - pi.y) * (Wide(pj.x) - pi.x) / (Wide(pj.y) - pi.y);
            // Each edge crossed to the right of p flips the answer. In the square (0, 0) to (10,
            // 10), (0, 5) crosses only the right edge and is inside, while (10, 5) crosses none
            // and is outside.
            if (p.x < x)
                inside = !inside;
        }
    }
    return inside;
}

bool PointInTriangle(POINT p, POINT a, POINT b, POINT c)
{
    POINT v[3] = {a, b, c};
    const POINT centre = Centroid({a, b, c});
    // Sorting around the centroid makes the result independent of the order in which the corners
    // are passed, including which edge counts as inside below.
    std::sort(v, v + 3, [&](POINT l, POINT r) { return PolarBefore(l, r, centre); });
    using I = Wide;
    // o is twice the signed area of the triangle; r is 0 along the edge v[0]-v[2] and t is 0 along
    // v[0]-v[1]. The sign flip below lets one test serve both turning directions.
    I o = I(v[0].x) * (I(v[1].y) - v[2].y) + (I(v[2].x) - v[1].x) * v[0].y + I(v[1].x) * v[2].y - I(v[1].y) * v[2].x;
    I r = (I(v[2].y) - v[0].y) * p.x + (I(v[0].x) - v[2].x) * p.y + I(v[0].y) * v[2].x - I(v[0].x) * v[2].y;
    I t = (I(v[1].x) - v[0].x) * p.y + I(p.x) * (I(v[0].y) - v[1].y) + I(v[0].x) * v[1].y - I(v[0].y) * v[1].x;
    if (o < 0) {
        o = -o;
        r = -r;
        t = -t;
    }
    // Only the edge v[1]-v[2], where r + t equals o, belongs to the triangle. For (0, 0), (10, 0),
    // (0, 10) the point (0, 5) gives o = 100, r = 50, t = 50 and is inside; (5, 5) gives r = 0 and
    // is outside. Corners on one line give o = 0 and hold no point.
    return r > 0 && t > 0 && o >= r + t;
}

double Distance(POINT a, POINT b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

double DistanceScaled(POINT a, POINT b, double sx, double sy)
{
    const double dx = (double(b.x) - a.x) * sx, dy = (double(b.y) - a.y) * sy;
    return std::sqrt(dx * dx + dy * dy);
}

CVector3 IntersectRays(POINT p, const CVector3& d, POINT q, const CVector3& e)
{
    const double det = d.x * e.y - d.y * e.x;
    // Parallel directions, or one of length 0, have no single crossing; p itself is returned, so a
    // caller cannot tell this case from a crossing at p.
    if (det == 0.0) {
        return {double(p.x), double(p.y), 0.0};
    }
    // t is not limited, so a crossing behind p counts too. From (0, 0) along (1, 0) and (5, -5)
    // along (0, 1), det is 1 and t is 5, giving (5, 0).
    const double t = (e.x * (double(p.y) - q.y) - e.y * (double(p.x) - q.x)) / det;
    return {p.x + t * d.x, p.y + t * d.y, 0.0};
}

CVector3 IntersectLines(POINT a1, POINT a2, POINT b1, POINT b2)
{
    return IntersectRays(a1, {double(a2.x) - a1.x, double(a2.y) - a1.y, 0.0}, b1,
                         {double(b2.x) - b1.x, double(b2.y) - b1.y, 0.0});
}

double DistanceToSegment(POINT p, POINT a, POINT b)
{
    const Wide dx = Wide(b.x) - a.x, dy = Wide(b.y) - a.y;
    const Wide len2 = dx * dx + dy * dy;
    if (len2 == 0) {
        return Distance(p, a);
    }
    const Wide dot = (Wide(p.x) - a.x) * dx + (Wide(p.y) - a.y) * dy;
    const double t = double(dot) / double(len2);
    // Beyond the ends there is no foot, and the nearer end is not used instead: for the segment
    // (0, 0)-(10, 0) the point (12, 0) has t = 1.2 and gets kNoFootDistance, not 2.
    if (t < 0.0 || t > 1.0) {
        return kNoFootDistance;
    }
    POINT foot;
    return DistanceToFoot(p, a, double(dx), double(dy), t, foot);
}

namespace {
double SignedDistance(POINT p, POINT a, double dx, double dy, double len2)
{
    // Starts at a so that the sign below is defined when the line has no length or the foot lands
    // on no pixel.
    POINT foot = a;
    double d;
    if (len2 == 0.0 || !std::isfinite(len2)) {
        d = Distance(p, a);
    } else {
        const double t = ((double(p.y) - a.y) * dy + (double(p.x) - a.x) * dx) / len2;
        d = DistanceToFoot(p, a, dx, dy, t, foot);
    }
    // The sign tells on which side of p the foot lies in x. For a vertical line at x = 10, the
    // point (4, 0) gives -6 and (13, 0) gives 3.
    return foot.x > p.x ? -d : d;
}
} // namespace

double SignedDistanceToLine(POINT p, POINT a, POINT b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return SignedDistance(p, a, dx, dy, dx * dx + dy * dy);
}

double SignedDistanceToDirectedLine(POINT p, POINT origin, const CVector3& d)
{
    // With d in the image plane (z = 0) its length does not matter, because t is divided by the
    // squared length.
    return SignedDistance(p, origin, d.x, d.y, d.x * d.x + d.y * d.y + d.z * d.z);
}

POINT Centroid(const std::vector<POINT>& points)
{
    if (points.empty()) {
        return {0, 0};
    }
    // Summed exactly: trunc(s / n + 0.5) is the integer quotient (2 s + n) / (2 n), always inside the int range.
    Wide sx = 0, sy = 0;
    for (const POINT& p : points) {
        sx += p.x;
        sy += p.y;
    }
    const Wide n = Wide(points.size());
    return {std::int32_t((2 * sx + n) / (2 * n)), std::int32_t((2 * sy + n) / (2 * n))};
}

std::pair<POINT, POINT> BoundingBox(const std::vector<POINT>& points)
{
    // The limits start reversed so that the first point replaces them all. An empty list returns
    // them as they are, with lo greater than hi.
    POINT lo{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()};
    POINT hi{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    for (const POINT& p : points) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    return {lo, hi};
}

double AngleBetweenVectors(const CVector3& a, const CVector3& b, const CVector3& reference)
{
    const CVector3 ua = UnitOrSelf(a), ub = UnitOrSelf(b);
    const double angle = ClampedAcosDegrees(ua.Dot(ub));
    if (reference.x == kNoReferenceX) {
        return angle;
    }
    const CVector3 uc = UnitOrSelf(reference);
    const double g = ClampedAcosDegrees(ua.Dot(uc));
    const double h = ClampedAcosDegrees(ub.Dot(uc));
    // g + h equals the angle only when the reference lies between a and b; otherwise the way round
    // the other side is meant. With a at 0 and b at 90 degrees, a reference at 45 gives 45 + 45 =
    // 90 and returns 90, while one at 180 gives 180 + 90 and returns 270.
    if (std::fabs(g + h - angle) > 0.0001) {
        return 360.0 - angle;
    }
    return angle;
}

bool SegmentIntersection(Point2D a1, Point2D a2, Point2D b1, Point2D b2, Point2D* out)
{
    const Point2D d = a2 - a1, e = b2 - b1, w = a1 - b1;
    const double den = d.x * e.y - d.y * e.x;
    const double na = w.y * e.x - w.x * e.y;
    const double nb = w.y * d.x - w.x * d.y;
    if (std::fabs(den) >= 0.0001) {
        // s is the position along a and t along b, each 0 to 1 within its segment. For (0, 0)-(10,
        // 0) and (4, -2)-(4, 2), den is 40, s = 16 / 40 = 0.4 and t = 20 / 40 = 0.5, so the
        // crossing is (4, 0).
        const double s = na / den, t = nb / den;
        if (s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0) {
            return false;
        }
        if (out != nullptr) {
            *out = b1 + e * t;
        }
        return true;
    }
    // The directions are parallel here; a remaining na or nb means that the lines run apart.
    if (std::fabs(na) >= 0.0001 || std::fabs(nb) >= 0.0001) {
        return false;
    }
    if (out != nullptr) {
        // On a common line no single crossing exists, so the mean of both midpoints stands in: (0,
        // 0)-(10, 0) and (4, 0)-(8, 0) give (5.5, 0).
        const Point2D ma = (a1 + a2) * 0.5, mb = (b1 + b2) * 0.5;
        *out = (ma + mb) * 0.5;
    }
    return true;
}

Point2D ClosestPointOnSegment(Point2D p, Point2D a, Point2D b)
{
    const Point2D d = b - a;
    const double len2 = d.x * d.x + d.y * d.y;
    if (len2 == 0.0) {
        return a;
    }
    // The clamp makes an end of the segment the answer for points beyond it, unlike
    // DistanceToSegment, which reports no foot there.
    const double t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0, 1.0);
    return a + d * t;
}

double FitLine(const std::vector<POINT>& points, POINT& p1, POINT& p2, bool xOnY)
{
    const double n = double(points.size());
    double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
    for (const POINT& p : points) {
        sx += p.x;
        sy += p.y;
        sxy += double(p.x) * p.y;
        sxx += double(p.x) * p.x;
        syy += double(p.y) * p.y;
    }
    // g, vx and vy all carry the same factor n squared over covariance and variances; it cancels
    // in the slope and in the returned correlation. For (0, 0), (1, 2), (2, 4) they are 12, 6 and
    // 24, so the slope is 12 / 6 = 2 and the correlation 12 / 12 = 1.
    const double g = n * sxy - sx * sy;
    const double vx = n * sxx - sx * sx, vy = n * syy - sy * sy;
    const POINT c = Centroid(points);
    const std::int32_t further = AddClamped(xOnY ? c.y : c.x, 1000);
    std::optional<POINT> q1, q2;
    // xOnY picks the variable whose errors are minimised: y as a function of x here, x as a
    // function of y below, which copes with steep lines.
    if (!xOnY) {
        if (vx != 0.0) {
            const double w = g / vx, t = (sy - w * sx) / n;
            q1 = PointOf(c.x, TruncToInt(w * c.x + t));
            q2 = PointOf(further, TruncToInt(w * (c.x + 1000.0) + t));
        } else { // every x equal: the line is vertical through them
            q1 = c;
            q2 = POINT{c.x, further};
        }
    } else {
        if (vy != 0.0) {
            const double u = g / vy, v = (sx - u * sy) / n;
            q1 = PointOf(TruncToInt(u * c.y + v), c.y);
            q2 = PointOf(TruncToInt(u * (c.y + 1000.0) + v), further);
        } else { // every y equal: the line is horizontal through them
            q1 = c;
            q2 = POINT{further, c.y};
        }
    }
    if (!q1 || !q2) {
        // No line through pixels: both ends at the centroid, a line without a direction.
        p1 = p2 = c;
        return 0.0;
    }
    p1 = *q1;
    p2 = *q2;
    // p1 ends up with the smaller y, whatever the slope.
    if (p2.y < p1.y) {
        std::swap(p1, p2);
    }
    // The roots are taken separately so that the product of vx and vy cannot overflow. Without
    // spread in x or y, den is 0 and the correlation is given as 0.
    const double den = std::sqrt(vx) * std::sqrt(vy);
    return (den > 0.0 && std::isfinite(den)) ? g / den : 0.0;
}

double FitLineIncremental(const std::vector<POINT>& points, POINT& p1, POINT& p2, bool throughOrigin)
{
    double mx = 0.0, my = 0.0;
    double k = 0.0;
    for (const POINT& p : points) {
        k += 1.0;
        // Running means: each point moves the mean by its difference divided by the count so far,
        // so no large sums build up.
        my += (p.y - my) / k;
        mx += (p.x - mx) / k;
    }
    double sxx = 0.0, sxy = 0.0;
    // The second pass needs the finished means, so it starts again with its own count. It leaves
    // the mean squares and products, not their sums.
    k = 0.0;
    for (const POINT& p : points) {
        k += 1.0;
        sxx += ((p.x - mx) * (p.x - mx) - sxx) / k;
        sxy += ((p.x - mx) * (p.y - my) - sxy) / k;
    }
    double b, c = 0.0, result = 0.0;
    if (throughOrigin) {
        // Adding the squared mean turns the variance back into the mean of x squared, since a line
        // through the origin is fitted to uncentred values. For (0, 0), (1, 2), (2, 4) this is 2/3
        // + 1 and the slope (4/3 + 2) / (5/3) = 2.
        const double den = sxx + mx * mx;
        b = den != 0.0 ? (sxy + my * mx) / den : 0.0;
    } else {
        b = sxx != 0.0 ? sxy / sxx : 0.0;
        c = my - b * mx;
        for (const POINT& p : points) {
            const double r = p.y - my - b * (p.x - mx);
            // The sum of squared vertical residuals is the return value; through the origin it is
            // not computed and stays 0.
            result += r * r;
        }
    }
    const POINT ct = Centroid(points);
    const std::optional<POINT> q1 = PointOf(ct.x, TruncToInt(b * ct.x + c));
    const std::optional<POINT> q2 = PointOf(AddClamped(ct.x, 20), TruncToInt(b * (ct.x + 20.0) + c));
    if (!q1 || !q2) {
        // No line through pixels: both ends at the centroid, a line without a direction.
        p1 = p2 = ct;
        return result;
    }
    p1 = *q1;
    p2 = *q2;
    return result;
}

void FitLineOrthogonal(const std::vector<POINT>& points, double& intercept, double& slope)
{
    const double n = double(points.size());
    if (points.empty()) {
        intercept = 0.0;
        slope = 0.0;
        return;
    }
    double sumX = 0, sumY = 0;
    for (const POINT& p : points) {
        sumX += p.x;
        sumY += p.y;
    }
    const double mx = sumX / n, my = sumY / n;
    double sxx = 0, syy = 0, sxy = 0;
    for (const POINT& p : points) {
        sxx += (p.x - mx) * (p.x - mx);
        syy += (p.y - my) * (p.y - my);
        sxy += (p.x - mx) * (p.y - my);
    }
    slope = 0.0;
    if (points.size() >= 2) {
        const double lambda = ((syy - my * sumY) / n - 1.0) / ((sxx - mx * sumX) / n - 1.0);
        const double m = syy / (n - 1.0) - lambda * sxx / (n - 1.0);
        const double s = sxy / (n - 1.0);
        const double candidate = (m + std::sqrt(m * m + 4.0 * lambda * s * s)) / (2.0 * s);
        // With s = 0 the division above has no usable result, so the slope stays 0. For a positive
        // lambda the chosen root has the sign of s, so the line rises or falls with the points.
        if (s != 0.0 && std::isfinite(candidate)) {
            slope = candidate;
        }
    }
    // Makes the line pass through the mean point, also when the slope stayed 0.
    intercept = my - slope * mx;
}

// Averages the circles through every triple of points and returns the centre in x and y and the
// radius in z. The work grows with the cube of the count: 100 points make 161700 triples. Fewer
// than three points, or no usable triple, give the zero vector.
CVector3 FitCircle(const std::vector<POINT>& pts)
{
    if (pts.size() < 3) {
        return kZeroVector3;
    }
    double cxSum = 0, cySum = 0, rSum = 0;
    std::size_t kept = 0;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            for (size_t k = j + 1; k < n; ++k) {
                const POINT P[3] = {pts[i], pts[j], pts[k]};
                // Solved about the triple's first point and moved back: the circle is the same, and points
                // far from the origin keep the precision of near ones (x² + y² of two coordinates near -2^31
                // is even beyond the 64-bit range).
                const double ox = P[0].x, oy = P[0].y;
                double a[3][3], rhs[3];
                for (int r = 0; r < 3; ++r) {
                    const double x = P[r].x - ox, y = P[r].y - oy;
                    // Each row states -2ux - 2vy + w = -(x² + y²) for the centre (u, v), with w =
                    // u² + v² - r², which makes the circle a linear system.
                    a[r][0] = -2.0 * x;
                    a[r][1] = -2.0 * y;
                    a[r][2] = 1.0;
                    rhs[r] = -(x * x + y * y);
                }
                auto det3 = [](const double m[3][3]) {
                    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
                };
                const double det = det3(a);
                // Points on one line or coinciding points define no circle, and the triple is left
                // out of the average.
                if (det == 0.0)
                    continue;
                double sol[3];
                for (int col = 0; col < 3; ++col) { // Cramer's rule
                    double m[3][3];
                    for (int r = 0; r < 3; ++r)
                        for (int c = 0; c < 3; ++c)
                            m[r][c] = (c == col) ? rhs[r] : a[r][c];
                    sol[col] = det3(m) / det;
                }
                // Recovers r² from w. For (0, 0), (2, 0), (0, 2) the solution is u = 1, v = 1, w =
                // 0, so r² is 2.
                const double r2 = sol[0] * sol[0] + sol[1] * sol[1] - sol[2];
                if (r2 >= 0.0) {
                    // The centre is moved back from the triple's first point before it is summed;
                    // the radius does not depend on the origin.
                    cxSum += sol[0] + ox;
                    cySum += sol[1] + oy;
                    rSum += std::sqrt(r2);
                    ++kept;
                }
            }
        }
    }
    if (kept == 0) {
        return kZeroVector3;
    }
    const double count = double(kept);
    return {cxSum / count, cySum / count, rSum / count};
}

} // namespace mervok::tarn::annotation
