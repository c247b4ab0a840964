#include "annotation/chiro/blair/AnnotationChiroBlairUpperCervical.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kPoints = 10;
// How far the midline runs beyond the middle of the first rung, in screen pixels.
constexpr double kMidlineReach = 1000.0;

POINT Along(POINT p, double length, const CVector3& v)
{
    // v is a unit vector and the length finite, so both coordinates are numbers; .value() keeps it honest.
    return {TruncToInt(p.x + length * v.x).value(), TruncToInt(p.y + length * v.y).value()};
}

// Whether q lies strictly on p's side of the line from b to a.
bool SameSide(POINT a, POINT b, POINT p, POINT q)
{
    const std::int64_t sp = CrossProduct(b, a, p);
    const std::int64_t sq = CrossProduct(b, a, q);
    return (sp > 0 && sq > 0) || (sp < 0 && sq < 0);
}

// The deviation of the midline from the perpendicular to the reference direction, 0 to 90 degrees; none
// when either direction is zero, which would read as a perfect right angle.
std::optional<double> Deviation(const CVector3& reference, const CVector3& midline)
{
    if (reference.Length() == 0.0 || midline.Length() == 0.0) {
        return std::nullopt;
    }
    const double angle = ClampedAcos(reference.Dot(midline)) * (180.0 / std::numbers::pi);
    return angle < 90.0 ? 90.0 - angle : 90.0 - (180.0 - angle);
}

} // namespace

std::optional<BlairRungs> BuildBlairRungs(POINT first, POINT second, POINT depthFirst, POINT depthSecond)
{
    CVector3 v = VectorBetween(second, first).PerpendicularXY();
    v.Normalize();
    if (v.Length() == 0.0) {
        return std::nullopt;
    }
    const double dc = std::trunc(std::fabs(SignedDistanceToLine(depthFirst, first, second)));
    const double de = std::trunc(std::fabs(SignedDistanceToLine(depthSecond, first, second)));
    BlairRungs r;
    r.g = Along(first, dc, v);
    if (!SameSide(first, second, depthFirst, r.g)) {
        v = v.Reversed();
        r.g = Along(first, dc, v);
    }
    r.k = Along(second, de, v);
    if (!SameSide(first, second, depthSecond, r.k)) {
        r.k = Along(second, -de, v);
    }
    r.a = Midpoint(first, r.g);
    r.b = Midpoint(second, r.k);
    r.midline = VectorBetween(r.a, r.b);
    r.midline.Normalize();
    return r;
}

bool CAnnotationChiroBlairUpperCervical::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (m_points.size() > kPoints) {
        return false;
    }
    const bool complete = PlaceChainedClick(*this, image, screenPoint, kPoints);
    if (complete) {
        SetState(kStateDragging);
    }
    return complete;
}

bool CAnnotationChiroBlairUpperCervical::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnMouseMove(image, screenPoint);
    }
    FollowPointerWhileCreating(*this, image, screenPoint, kPoints - 1);
    return true;
}

void CAnnotationChiroBlairUpperCervical::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        const auto line = [&](POINT a, POINT b) { canvas.DrawLine(style.pen, ToPointF(a), ToPointF(b)); };
        // One structure from point i on: its base line, then the rungs and midline its points allow.
        const auto structure = [&](std::size_t i) {
            if (s.size() < i + 2) {
                return;
            }
            line(s[i], s[i + 1]);
            if (s.size() < i + 3) {
                return;
            }
            const std::optional<BlairRungs> r =
                BuildBlairRungs(s[i], s[i + 1], s[i + 2], s[std::min(i + 3, s.size() - 1)]);
            if (!r) {
                return;
            }
            line(s[i], r->g);
            if (s.size() < i + 4) {
                return;
            }
            line(s[i + 1], r->k);
            line(r->b, Along(r->a, kMidlineReach, r->midline));
        };
        structure(0);
        structure(4);
        if (s.size() != kPoints) {
            return;
        }
        line(s[8], s[9]);
        if (m_state == kStateCreating) {
            return;
        }
        CVector3 reference = VectorBetween(m_points[9], m_points[8]);
        reference.Normalize();
        for (std::size_t k = 0; k < 2; ++k) {
            const std::size_t i = 4 * k;
            const std::optional<BlairRungs> r =
                BuildBlairRungs(m_points[i], m_points[i + 1], m_points[i + 2], m_points[i + 3]);
            if (const std::optional<double> value = r ? Deviation(reference, r->midline) : std::nullopt) {
                // The second value has no degree sign.
                const std::string text = k == 0 ? FormatText("%.2f\u00B0", *value) : FormatText("%.2f", *value);
                DrawLabel(canvas, style, text, ToPointF(s[i + 2]));
            }
        }
    });
}

void CAnnotationChiroBlairUpperCervical::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

} // namespace mervok::tarn::annotation
