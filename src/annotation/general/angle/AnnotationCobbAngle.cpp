#include "annotation/general/angle/AnnotationCobbAngle.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kLabel = 4;
constexpr double kTextOffsetX = 4.0;
constexpr double kSameAngleTolerance = 0.00001; // degrees

// Where the two lines meet, and the arms from there to the farther end of each line. The intersection is a
// pixel only when it lies within the coordinate range; nearly parallel lines meet far beyond it, and their
// arms are then taken from the exact meeting point, which no drawing reaches.
struct CobbArms {
    CVector3 meet; // the intersection, in pixels when drawable
    POINT intersection;
    bool drawable = true;
    CVector3 a1;
    CVector3 a2;
};

POINT FartherFrom(POINT origin, POINT first, POINT second)
{
    return Distance(origin, first) > Distance(origin, second) ? first : second;
}

CVector3 FromFarMeet(const CVector3& meet, POINT first, POINT second)
{
    const auto from = [&](POINT p) { return CVector3(p.x - meet.x, p.y - meet.y, 0.0); };
    const CVector3 a = from(first), b = from(second);
    return a.Length() > b.Length() ? a : b;
}

// Nothing for parallel lines (a line of no length included): they meet nowhere and make no angle.
std::optional<CobbArms> ArmsOf(const std::vector<POINT>& p)
{
    const CVector3 d1 = VectorBetween(p[1], p[0]);
    const CVector3 d2 = VectorBetween(p[3], p[2]);
    if (d1.x * d2.y - d1.y * d2.x == 0.0) {
        return std::nullopt;
    }
    const CVector3 meet = IntersectRays(p[0], d1, p[2], d2);
    constexpr double kCoordinateRange = 2147483647.0;
    if (!(std::fabs(meet.x) < kCoordinateRange && std::fabs(meet.y) < kCoordinateRange)) {
        return CobbArms{meet, {}, false, FromFarMeet(meet, p[0], p[1]), FromFarMeet(meet, p[2], p[3])};
    }
    const std::optional<POINT> rounded = RoundPoint({meet.x, meet.y});
    if (!rounded) {
        return std::nullopt;
    }
    const POINT i = *rounded;
    return CobbArms{CVector3(i.x, i.y, 0.0), i, true, VectorBetween(FartherFrom(i, p[0], p[1]), i),
                    VectorBetween(FartherFrom(i, p[2], p[3]), i)};
}

// Degrees counter-clockwise from +x with y pointing up, in 0..360.
double UpwardAngle(const CVector3& v)
{
    const double phi = std::atan2(-v.y, v.x) * 180.0 / std::numbers::pi;
    return phi < 0.0 ? phi + 360.0 : phi;
}

std::optional<POINT> Offset(POINT p, const CVector3& v)
{
    return RoundPoint({p.x + v.x, p.y + v.y});
}

void DrawArc(graphics::Canvas& canvas, const graphics::Pen& pen, const CobbArms& arms, POINT label)
{
    CVector3 a1 = arms.a1, a2 = arms.a2;
    double phi1 = UpwardAngle(a1), phi2 = UpwardAngle(a2);
    if (phi1 < phi2) {
        std::swap(phi1, phi2);
        std::swap(a1, a2);
    }
    double sweep = AngleBetweenVectors(a1, a2);
    const auto startFor = [&](double v) { return std::fabs(phi1 - phi2 - v) < kSameAngleTolerance ? -phi1 : -phi2; };
    double start = startFor(sweep);
    const POINT i = arms.intersection;
    const std::optional<POINT> end1 = Offset(i, a1), end2 = Offset(i, a2);
    if (!end1 || !end2) {
        return;
    }
    const std::int64_t q1 = CrossProduct(i, *end1, label);
    const std::int64_t q2 = CrossProduct(i, *end2, label);
    if ((q1 < 0 && q2 < 0) || (q1 > 0 && q2 > 0)) {
        sweep = 360.0 - sweep;
        start = startFor(sweep);
    }
    const double r = Distance(label, i);
    const double left = std::trunc(i.x - r), top = std::trunc(i.y - r);
    DrawDashedArc(canvas, pen, graphics::RectF(left, top, std::trunc(i.x + r) - left, std::trunc(i.y + r) - top), start,
                  sweep);
}

} // namespace

bool CAnnotationCobbangle::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    const std::size_t count = m_points.size();
    if (count == 0 || (count == 2 && m_secondLine)) {
        // The start and the moving end of a line.
        StartFigureAtClick(*this, image, screenPoint);
        return false;
    }
    if (count == 2) {
        SetScreenPoint(image, 1, screenPoint);
        m_secondLine = true;
        return false;
    }
    if (count == 4) {
        SetScreenPoint(image, 3, screenPoint);
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        return false;
    }
    if (count == 5) {
        SetScreenPoint(image, kLabel, screenPoint);
        SetState(kStateIdle);
    }
    return true;
}

bool CAnnotationCobbangle::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnMouseMove(image, screenPoint);
    }
    if (!(m_points.size() == 2 && m_secondLine)) {
        FollowPointerWhileCreating(*this, image, screenPoint);
    }
    return true;
}

double CAnnotationCobbangle::GetValue(CTarnImage&)
{
    if (m_points.size() < 5) {
        return 0.0;
    }
    const std::optional<CobbArms> arms = ArmsOf(m_points);
    if (!arms) {
        return 0.0;
    }
    const double x = AngleBetweenVectors(arms->a1, arms->a2);
    const CVector3 b(m_points[kLabel].x - arms->meet.x, m_points[kLabel].y - arms->meet.y, 0.0);
    const double c1 = b.x * arms->a1.y - b.y * arms->a1.x;
    const double c2 = b.x * arms->a2.y - b.y * arms->a2.x;
    // The label point on the same side of both arm lines, or behind an arm: the reflex angle.
    if (c1 * c2 > 0.0 || b.Dot(arms->a1) < 0.0 || b.Dot(arms->a2) < 0.0) {
        return 360.0 - x;
    }
    return x;
}

void CAnnotationCobbangle::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() < 2) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        canvas.DrawLine(style.pen, ToPointF(screen[0]), ToPointF(screen[1]));
        if (screen.size() < 4) {
            return;
        }
        canvas.DrawLine(style.pen, ToPointF(screen[2]), ToPointF(screen[3]));
        // Lines that meet nowhere on the screen get no mark there and no arc round it; the value is drawn.
        const std::optional<CobbArms> arms = ArmsOf(screen);
        if (arms && arms->drawable) {
            DrawCrossMark(canvas, style.pen, ToPointF(arms->intersection), 2.0 * style.penWidth);
        }
        if (screen.size() <= kLabel) {
            return;
        }
        if (arms && arms->drawable) {
            DrawArc(canvas, style.pen, *arms, screen[kLabel]);
        }
        DrawDegreesLabel(canvas, style, GetValue(image), {screen[kLabel].x + kTextOffsetX, double(screen[kLabel].y)},
                         m_labelSize);
    });
}

void CAnnotationCobbangle::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

} // namespace mervok::tarn::annotation
