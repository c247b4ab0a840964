// The geometry helpers the annotation tools cite by name: orientation, rounding, polygon and ellipse
// tests, distances, intersections, angles and line and circle fits. Products of integer coordinates are
// taken in 128 bits, so coordinates anywhere in the int range give exact answers, and degenerate inputs (zero-length segments, too few points) give a finite answer.
#pragma once

#include "annotation/geometry/Point.h"
#include "annotation/geometry/Shapes2D.h"
#include "annotation/geometry/Vector3.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace mervok::tarn::annotation {

// The x of the default reference of AngleBetweenVectors, meaning "no reference".
inline constexpr double kNoReferenceX = 2.2250738585072014e-308;
inline constexpr CVector3 kNoReference{kNoReferenceX, 0.0, 0.0};

// acos and asin in radians of x brought into [-1, 1] first, so that a cosine or sine that rounding carried
// just beyond 1 (parallel unit vectors, a ratio of equal lengths) gives 0 or pi/2 instead of NaN. NaN stays
// NaN: it means no value, and the caller must see that.
double ClampedAcos(double x);
double ClampedAsin(double x);

// (A - O) x (B - O), limited to the 64-bit range (its sign is always right).
std::int64_t CrossProduct(POINT o, POINT a, POINT b);
double CrossProductD(Point2D o, Point2D a, Point2D b);

// False for a or b <= 0; else whether dx^2/a^2 + dy^2/b^2 <= 1.
bool IsInEllipse(POINT p, POINT c, int a, int b);
// False for a or b <= 0; else whether that sum truncated is 1 (a band just outside the ellipse).
bool IsOnEllipse(POINT p, POINT c, int a, int b);

// Half away from zero; nothing for NaN or an infinity (see TruncToInt).
std::optional<int> RoundToInt(double x);
// Each coordinate + 0.5, truncated toward zero; nothing when either is not finite.
std::optional<POINT> RoundPoint(Point2D p);
// Each coordinate to the nearest pixel, halves upwards whatever the sign (floor of x + 0.5), so a point on a
// whole pixel left of or above the image keeps its place; nothing when either is not finite.
std::optional<POINT> RoundPointHalfUp(Point2D p);
// ((a.x + b.x) / 2, (a.y + b.y) / 2), the sums taken in 64 bits and the halves truncated toward zero.
POINT Midpoint(POINT a, POINT b);
// p turned about c (radians), truncated toward zero; nothing when the angle is not finite.
std::optional<POINT> RotatePoint(POINT p, double radians, POINT c);

// Even-odd rule with the integer crossing test; false for an empty polygon.
bool PointInPolygon(POINT p, const std::vector<POINT>& polygon);
bool PointInTriangle(POINT p, POINT a, POINT b, POINT c);

double Distance(POINT a, POINT b);
// Millimetres from pixel spacing sx (between columns) and sy (between rows).
double DistanceScaled(POINT a, POINT b, double sx, double sy);

// Where the line through p along d meets the line through q along e (z = 0); p when parallel.
CVector3 IntersectRays(POINT p, const CVector3& d, POINT q, const CVector3& e);
CVector3 IntersectLines(POINT a1, POINT a2, POINT b1, POINT b2);

// Distance to the foot (rounded to pixels) when the foot lies on the segment, else 2147483647.0;
// a segment of length 0 gives the distance to its point.
double DistanceToSegment(POINT p, POINT a, POINT b);
// Distance to the foot on the line (rounded to pixels), negative when the foot's x is greater than p.x;
// a line of length 0 takes a as the foot.
double SignedDistanceToLine(POINT p, POINT a, POINT b);
double SignedDistanceToDirectedLine(POINT p, POINT origin, const CVector3& d);

// The mean + 0.5 truncated; (0, 0) for an empty list.
POINT Centroid(const std::vector<POINT>& points);
// (min, max); an empty list gives (INT_MAX, INT_MAX) and (INT_MIN, INT_MIN).
std::pair<POINT, POINT> BoundingBox(const std::vector<POINT>& points);

// Degrees between a and b (0..180); with a reference, 360 - angle when the reference does not lie between
// them. Dot products are clamped to [-1, 1] before acos, so (anti)parallel vectors give 0 or 180.
double AngleBetweenVectors(const CVector3& a, const CVector3& b, const CVector3& reference = kNoReference);

// Whether two segments meet; collinear segments always count as meeting (the mean of their midpoints).
bool SegmentIntersection(Point2D a1, Point2D a2, Point2D b1, Point2D b2, Point2D* out = nullptr);
// The projection onto the segment, the parameter limited to 0..1; a for a zero-length segment.
Point2D ClosestPointOnSegment(Point2D p, Point2D a, Point2D b);

// Least-squares line (y on x, or x on y with the flag); p1 at the centroid, p2 1000 further; p1 has the
// smaller y. Returns the correlation coefficient (0 when it is undefined). A line whose ends land on no pixel
// gives both ends at the centroid.
double FitLine(const std::vector<POINT>& points, POINT& p1, POINT& p2, bool xOnY);
// Least squares with running means; p2 20 further along x (both at the centroid when the ends land on no
// pixel). Returns the residual sum of squares.
double FitLineIncremental(const std::vector<POINT>& points, POINT& p1, POINT& p2, bool throughOrigin);
// Deming-type fit through the means; axis-aligned data (no covariance) gives slope 0.
void FitLineOrthogonal(const std::vector<POINT>& points, double& intercept, double& slope);
// Mean circle (cx, cy, r) over every usable triple of points; the zero vector when there is none. The work
// grows with the cube of the point count: callers keep the lists short.
CVector3 FitCircle(const std::vector<POINT>& points);

} // namespace mervok::tarn::annotation
