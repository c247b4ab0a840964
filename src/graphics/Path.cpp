/*
 * Stores figures as one flat list of move, line, curve and close commands and answers geometric
 * questions about them. Apart from AddPath, which copies commands, the Add methods go through
 * MoveOrLineTo, which begins a figure or joins the open one; arcs, ellipses and splines arrive
 * there as cubic Bezier segments. Bounds, hit tests and Widen work on the polylines that Flatten
 * makes from the commands. m_figureOpen links successive calls, so their order decides which
 * pieces connect.
 */
#include "graphics/Path.h"

#include "graphics/Pen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mervok::tarn::graphics {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Length(PointF v)
{
    return std::hypot(v.x, v.y);
}

// Parametric angle of the ellipse point that lies at the given direction from the centre.
double ParametricAngle(double a, double b, double theta)
{
    // With a = 100 and b = 50, a direction of 45 degrees gives atan2(2, 1), about 63.4 degrees;
    // that parameter yields the point (44.7, 44.7), which does lie at 45 degrees.
    return std::atan2(a * std::sin(theta), b * std::cos(theta));
}

void FlattenBezier(PointF p0, PointF c1, PointF c2, PointF p3, double tolerance, std::vector<PointF>& out)
{
    const double hull = Length(c1 - p0) + Length(c2 - c1) + Length(p3 - c2);
    // The step count grows with the square root of the control polygon's length over the
    // tolerance: 100 units at 0.25 give sqrt(400) * 1.5 = 30 steps. The floor of 1e-3 keeps a zero
    // tolerance from dividing by zero.
    int steps = int(std::ceil(std::sqrt(hull / std::max(tolerance, 1e-3)) * 1.5));
    steps = std::clamp(steps, 1, 4096);
    // Starts at 1 because the caller's list already ends with p0. In the last step t is exactly 1,
    // so the curve ends on p3 without rounding drift.
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double u = 1.0 - t;
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        out.push_back({b0 * p0.x + b1 * c1.x + b2 * c2.x + b3 * p3.x, b0 * p0.y + b1 * c1.y + b2 * c2.y + b3 * p3.y});
    }
}

double DistanceToSegment(PointF p, PointF a, PointF b)
{
    const PointF d = b - a;
    const double len2 = d.x * d.x + d.y * d.y;
    // A segment of zero length has no direction, so t stays 0 and the distance is measured to a.
    // Clamping t makes points beyond either end measure to that end.
    double t = len2 > 0.0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Length(p - (a + d * t));
}

double SignedArea(const std::vector<PointF>& pts)
{
    double area = 0.0;
    // j trails i by one and starts at the last point, which brings in the closing edge. The sum is
    // positive when the points run clockwise on a y-down surface.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        area += pts[j].x * pts[i].y - pts[i].x * pts[j].y;
    }
    return area / 2.0;
}

// Cardinal spline control points for segment i -> i+1 of a point list (wrapping when closed).
void CardinalSegments(std::span<const PointF> pts, double tension, bool closed, std::vector<PointF>& out)
{
    const size_t n = pts.size();
    const double k = tension / 3.0;
    // Neighbours outside the list wrap round in a closed curve; in an open one they repeat the end
    // point, so the tangent there spans a single segment. The extra + n is needed because % of a
    // negative index is negative in C++.
    auto at = [&](long i) -> PointF {
        if (closed) {
            return pts[size_t(((i % long(n)) + long(n)) % long(n))];
        }
        return pts[size_t(std::clamp(i, 0L, long(n) - 1))];
    };
    const size_t segments = closed ? n : n - 1;
    out.push_back(pts[0]);
    for (size_t i = 0; i < segments; ++i) {
        const PointF p0 = at(long(i)), p1 = at(long(i) + 1);
        // Each tangent spans the two neighbours of its point. For x = 0, 10, 20, open, with
        // tension 0.5, k is 1/6: the first segment has t0 = 10 and t1 = 20, so its controls lie at
        // about 1.67 and 6.67.
        const PointF t0 = at(long(i) + 1) - at(long(i) - 1);
        const PointF t1 = at(long(i) + 2) - at(long(i));
        out.push_back(p0 + t0 * k);
        out.push_back(p1 - t1 * k);
        out.push_back(p1);
    }
}

} // namespace

std::vector<PointF> ArcBezierPoints(const RectF& box, double startDegrees, double sweepDegrees)
{
    const double a = box.width / 2.0;
    const double b = box.height / 2.0;
    const PointF c{box.x + a, box.y + b};
    sweepDegrees = std::clamp(sweepDegrees, -360.0, 360.0);
    const double theta0 = startDegrees * kPi / 180.0;
    const double theta1 = (startDegrees + sweepDegrees) * kPi / 180.0;
    // The radii are taken as absolute values, while the centre keeps the signed halves, so a box
    // with negative width or height gives the same ellipse as its normalised form.
    const double t0 = ParametricAngle(std::fabs(a), std::fabs(b), theta0);
    double delta;
    // Start and end of a full turn have the same angle, so their difference would be about 0; the
    // turn is set outright instead.
    if (std::fabs(sweepDegrees) >= 360.0) {
        delta = sweepDegrees > 0 ? 2 * kPi : -2 * kPi;
    } else {
        double t1 = ParametricAngle(std::fabs(a), std::fabs(b), theta1);
        delta = t1 - t0;
        if (sweepDegrees > 0) {
            // atan2 returns angles within half a turn of zero, so the difference may have the
            // wrong sign. On a circle, start 170 and sweep 20 end at -170: the difference of -340
            // becomes 20 here.
            while (delta < 0)
                delta += 2 * kPi;
        } else if (sweepDegrees < 0) {
            while (delta > 0)
                delta -= 2 * kPi;
        } else {
            delta = 0.0;
        }
    }
    auto pointAt = [&](double t) -> PointF {
        return {c.x + std::fabs(a) * std::cos(t), c.y + std::fabs(b) * std::sin(t)};
    };
    std::vector<PointF> out;
    out.push_back(pointAt(t0));
    // One segment for each quarter turn begun; 1e-9 keeps rounding from turning an exact 90
    // degrees into two. A zero sweep still gives one segment, so the result has at least four
    // points.
    const int segments = std::max(1, int(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)));
    const double step = delta / segments;
    // Control distance as a fraction of the radius, about 0.5523 for a quarter turn. It is
    // negative for a negative sweep, which points the controls the other way along the tangents.
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    for (int i = 0; i < segments; ++i) {
        const double s = t0 + step * i;
        const double e = s + step;
        const PointF ps = pointAt(s), pe = pointAt(e);
        out.push_back({ps.x - k * std::fabs(a) * std::sin(s), ps.y + k * std::fabs(b) * std::cos(s)});
        out.push_back({pe.x + k * std::fabs(a) * std::sin(e), pe.y - k * std::fabs(b) * std::cos(e)});
        out.push_back(pe);
    }
    return out;
}

void Path::CloseFigure()
{
    // Without an open figure nothing is appended, so a repeated call leaves no second Close.
    if (m_figureOpen) {
        m_commands.push_back({PathCommand::Kind::Close, {}, {}, {}});
        m_figureOpen = false;
    }
}

PointF Path::CurrentPoint() const
{
    // Valid only while a figure is open: the list is then not empty and its last command is not a
    // Close, which has no point of its own.
    const PathCommand& last = m_commands.back();
    return last.kind == PathCommand::Kind::CurveTo ? last.p3 : last.p1;
}

void Path::MoveOrLineTo(PointF p)
{
    if (!m_figureOpen) {
        m_commands.push_back({PathCommand::Kind::MoveTo, p, {}, {}});
        m_figureOpen = true;
        m_figureStart = p;
    } else if (!(CurrentPoint() == p)) {
        // A piece that starts exactly where the last one ended needs no joining line, so chained
        // pieces add no zero-length segment here.
        m_commands.push_back({PathCommand::Kind::LineTo, p, {}, {}});
    }
}

void Path::AddLine(PointF a, PointF b)
{
    MoveOrLineTo(a);
    m_commands.push_back({PathCommand::Kind::LineTo, b, {}, {}});
}

void Path::AddLines(std::span<const PointF> points)
{
    if (points.empty()) {
        return;
    }
    MoveOrLineTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i) {
        m_commands.push_back({PathCommand::Kind::LineTo, points[i], {}, {}});
    }
}

void Path::AddBezier(PointF p0, PointF c1, PointF c2, PointF p3)
{
    MoveOrLineTo(p0);
    m_commands.push_back({PathCommand::Kind::CurveTo, c1, c2, p3});
}

void Path::AddArc(const RectF& box, double startDegrees, double sweepDegrees)
{
    const std::vector<PointF> pts = ArcBezierPoints(box, startDegrees, sweepDegrees);
    MoveOrLineTo(pts[0]);
    // Each triple after the start point becomes one curve. A full turn has 13 points, so i takes
    // the values 1, 4, 7 and 10.
    for (size_t i = 1; i + 2 < pts.size(); i += 3) {
        m_commands.push_back({PathCommand::Kind::CurveTo, pts[i], pts[i + 1], pts[i + 2]});
    }
}

void Path::AddCurve(std::span<const PointF> points, double tension)
{
    if (points.size() < 2) {
        return;
    }
    std::vector<PointF> pts;
    CardinalSegments(points, tension, false, pts);
    MoveOrLineTo(pts[0]);
    for (size_t i = 1; i + 2 < pts.size(); i += 3) {
        m_commands.push_back({PathCommand::Kind::CurveTo, pts[i], pts[i + 1], pts[i + 2]});
    }
}

void Path::AddClosedCurve(std::span<const PointF> points, double tension)
{
    if (points.size() < 2) {
        return;
    }
    std::vector<PointF> pts;
    CardinalSegments(points, tension, true, pts);
    // Without this, MoveOrLineTo would draw a line from a figure still open to the first point of
    // the curve.
    StartFigure();
    MoveOrLineTo(pts[0]);
    for (size_t i = 1; i + 2 < pts.size(); i += 3) {
        m_commands.push_back({PathCommand::Kind::CurveTo, pts[i], pts[i + 1], pts[i + 2]});
    }
    CloseFigure();
}

void Path::AddRectangle(const RectF& r)
{
    const PointF pts[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    AddPolygon(pts);
}

void Path::AddEllipse(const RectF& box)
{
    const std::vector<PointF> pts = ArcBezierPoints(box, 0.0, 360.0);
    StartFigure();
    MoveOrLineTo(pts[0]);
    for (size_t i = 1; i + 2 < pts.size(); i += 3) {
        m_commands.push_back({PathCommand::Kind::CurveTo, pts[i], pts[i + 1], pts[i + 2]});
    }
    CloseFigure();
}

void Path::AddPolygon(std::span<const PointF> points)
{
    if (points.empty()) {
        return;
    }
    StartFigure();
    MoveOrLineTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i) {
        m_commands.push_back({PathCommand::Kind::LineTo, points[i], {}, {}});
    }
    CloseFigure();
}

void Path::AddPath(const Path& other)
{
    StartFigure();
    m_commands.insert(m_commands.end(), other.m_commands.begin(), other.m_commands.end());
    // The copied commands may end in an unclosed figure, but it is not continued: the next
    // addition begins with a MoveTo. The fill rule of the other path is not taken over.
    m_figureOpen = false;
}

void Path::Reset()
{
    m_commands.clear();
    m_figureOpen = false;
}

void Path::Transform(const Matrix& m)
{
    for (PathCommand& c : m_commands) {
        // All three points are mapped whatever the kind, so the slots a command does not use
        // change too; IsFinite also looks at them.
        c.p1 = m.TransformPoint(c.p1);
        c.p2 = m.TransformPoint(c.p2);
        c.p3 = m.TransformPoint(c.p3);
    }
    m_figureStart = m.TransformPoint(m_figureStart);
}

bool Path::IsFinite() const
{
    return std::all_of(m_commands.begin(), m_commands.end(),
                       [](const PathCommand& c) { return c.p1.IsFinite() && c.p2.IsFinite() && c.p3.IsFinite(); });
}

std::vector<Polyline> Path::Flatten(const Matrix& m, double tolerance) const
{
    std::vector<Polyline> result;
    for (const PathCommand& c : m_commands) {
        switch (c.kind) {
        case PathCommand::Kind::MoveTo:
            result.push_back({{m.TransformPoint(c.p1)}, false});
            break;
        case PathCommand::Kind::LineTo:
            if (result.empty())
                result.push_back({});
            result.back().points.push_back(m.TransformPoint(c.p1));
            break;
        case PathCommand::Kind::CurveTo: {
            if (result.empty())
                result.push_back({{m.TransformPoint(c.p1)}, false});
            // The curve command stores no start point; it is the last point of the polyline so
            // far, already in transformed coordinates. The tolerance therefore applies after the
            // transform, and scaling up gives more steps.
            const PointF start = result.back().points.back();
            FlattenBezier(start, m.TransformPoint(c.p1), m.TransformPoint(c.p2), m.TransformPoint(c.p3), tolerance,
                          result.back().points);
            break;
        }
        case PathCommand::Kind::Close:
            if (!result.empty()) {
                result.back().closed = true;
            }
            break;
        }
    }
    return result;
}

RectF Path::GetBounds(const Matrix& m) const
{
    // The limits start inverted, so the first point sets all four; if there was none, l stays
    // greater than r and the empty rectangle is returned.
    double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
    for (const Polyline& f : Flatten(m)) {
        for (PointF p : f.points) {
            l = std::min(l, p.x);
            t = std::min(t, p.y);
            r = std::max(r, p.x);
            b = std::max(b, p.y);
        }
    }
    if (l > r) {
        return {};
    }
    return RectF::FromLTRB(l, t, r, b);
}

bool Path::IsVisible(PointF p) const
{
    int winding = 0;
    int crossings = 0;
    for (const Polyline& f : Flatten()) {
        const auto& pts = f.points; // every figure counts as closed for filling
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const PointF a = pts[j], b = pts[i];
            // Counts the edges that cross the ray from p towards larger x. Testing <= at both ends
            // skips horizontal edges, so the division below is never by zero, and counts a vertex
            // shared by two edges passing through the ray's height only once.
            if ((a.y <= p.y) != (b.y <= p.y)) {
                const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (p.x < x) {
                    ++crossings;
                    winding += (b.y > a.y) ? 1 : -1;
                }
            }
        }
    }
    return m_fillMode == FillMode::Alternate ? (crossings % 2) == 1 : winding != 0;
}

bool Path::IsOutlineVisible(PointF p, const Pen& pen) const
{
    // A pen thinner than one unit counts as one unit wide, so points within 0.5 of the outline
    // always hit.
    const double half = std::max(pen.GetWidth(), 1.0) / 2.0;
    for (const Polyline& f : Flatten()) {
        const auto& pts = f.points;
        if (pts.size() == 1 && Length(p - pts[0]) <= half) {
            return true;
        }
        for (size_t i = 1; i < pts.size(); ++i) {
            if (DistanceToSegment(p, pts[i - 1], pts[i]) <= half)
                return true;
        }
        // With two points the closing edge would be the segment already tested.
        if (f.closed && pts.size() > 2 && DistanceToSegment(p, pts.back(), pts.front()) <= half) {
            return true;
        }
    }
    return false;
}

void Path::Widen(const Pen& pen, double flatness)
{
    const double half = std::max(pen.GetWidth(), 1.0) / 2.0;
    // The stroke is a union of overlapping convex pieces: a rectangle for each segment and a disc
    // for each join. All are wound the same way, so under the non-zero rule overlaps add up
    // instead of cancelling into holes.
    Path out(FillMode::Winding);
    auto addConvex = [&out](std::vector<PointF> poly) {
        if (poly.size() < 3)
            return;
        if (SignedArea(poly) < 0)
            std::reverse(poly.begin(), poly.end());
        out.AddPolygon(poly);
    };
    for (const Polyline& f : Flatten(Matrix(), flatness)) {
        std::vector<PointF> pts = f.points;
        if (f.closed && pts.size() > 2)
            pts.push_back(pts.front());
        for (size_t i = 1; i < pts.size(); ++i) {
            const PointF d = pts[i] - pts[i - 1];
            const double len = Length(d);
            // Repeated points have no direction, and dividing by their length would give NaN.
            if (len <= 0.0)
                continue;
            // The normal, scaled to half the width. From (0, 0) to (10, 0) with width 4 it is (0,
            // 2); the rectangle's signed area is then -40, so addConvex reverses it to match the
            // discs.
            const PointF n{-d.y / len * half, d.x / len * half};
            addConvex({pts[i - 1] + n, pts[i] + n, pts[i] - n, pts[i - 1] - n});
        }
        // Round joins at the inner vertices (and all vertices of a closed figure).
        const size_t first = f.closed ? 0 : 1;
        // The ends of an open figure get no disc, which leaves its caps flat; four points give
        // discs at indices 1 and 2 only.
        const size_t last = f.closed ? f.points.size() : (f.points.size() > 0 ? f.points.size() - 1 : 0);
        for (size_t i = first; i < last; ++i) {
            std::vector<PointF> disc;
            for (int k = 0; k < 16; ++k) {
                const double t = k * kPi / 8.0;
                disc.push_back({f.points[i].x + half * std::cos(t), f.points[i].y + half * std::sin(t)});
            }
            addConvex(disc);
        }
    }
    *this = std::move(out);
}

} // namespace mervok::tarn::graphics
