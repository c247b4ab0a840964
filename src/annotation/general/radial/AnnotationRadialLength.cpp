/*
 * Lays an axis and two cross lines from one click and keeps them square through later edits.
 * Setting an axis end turns the cross lines about the other end; setting a cross-line end slides
 * it along its own line. Turning, sliding and measuring all derive the square direction from the
 * current axis, so its two points are the reference for the rest.
 */
#include "annotation/general/radial/AnnotationRadialLength.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// The unit vector from the lower to the upper axis end; zero for a zero-length axis.
CVector3 AxisDirection(const std::vector<POINT>& p)
{
    CVector3 u = VectorBetween(p[0], p[1]);
    u.Normalize();
    return u;
}

// Nothing when the end lands on no pixel.
std::optional<POINT> Along(POINT from, double length, double dx, double dy)
{
    return RoundPoint({from.x + length * dx, from.y + length * dy});
}

} // namespace

void CAnnotationRadialLength::LayFigure(CTarnImage& image, POINT screenClick)
{
    POINT c = screenClick;
    if (!image.ScreenToImage(c)) {
        return;
    }
    const ArmLengths arm = FigureArmLengths(image);
    // With arm.v = 500 the cross lines lie 250 and 350 pixels below the top, 100 apart, so a fresh
    // figure reads 10 mm when 500 pixels are 50 mm.
    const int e = arm.v / 2, f = arm.v / 5;
    const POINT top = Shifted(c, 0, -arm.v);
    AddPoint(top);
    AddPoint(Shifted(c, 0, arm.v));
    AddPoint(Shifted(top, -arm.h, e));
    AddPoint(Shifted(top, arm.h, e));
    AddPoint(Shifted(top, -arm.h, std::int64_t(e) + f));
    AddPoint(Shifted(top, arm.h, std::int64_t(e) + f));
}

void CAnnotationRadialLength::SetPoint(std::size_t index, POINT point)
{
    if (!IsComplete()) {
        CTarnAnnotation::SetPoint(index, point);
    } else if (index <= 1) {
        TurnWithAxis(index, point);
    } else if (index < m_points.size()) {
        SlideCrossLineEnd(index, point);
    }
}

void CAnnotationRadialLength::TurnWithAxis(std::size_t index, POINT point)
{
    // The old direction has to be read before the new end is stored.
    const CVector3 before = AxisDirection(m_points);
    CTarnAnnotation::SetPoint(index, point);
    const CVector3 after = AxisDirection(m_points);
    // Angles run from straight up towards the right: (0, -1) gives 0 and (1, 0) gives 90 degrees.
    const double turn = std::atan2(after.x, -after.y) - std::atan2(before.x, -before.y);
    const POINT pivot = m_points[index == 0 ? 1 : 0];
    // A point that the turn would put on no pixel stays where it was.
    for (std::size_t i = 2; i < m_points.size(); ++i) {
        if (const std::optional<POINT> turned = RotatePoint(m_points[i], turn, pivot)) {
            m_points[i] = *turned;
        }
    }
    // Rotated ends are rounded to pixels one by one, so each second end is laid again from the
    // first, square to the new axis and at the same length.
    for (std::size_t first : {2u, 4u}) {
        const double length = Distance(m_points[first], m_points[first + 1]);
        if (const std::optional<POINT> end = Along(m_points[first], length, -after.y, after.x)) {
            m_points[first + 1] = *end;
        }
    }
}

void CAnnotationRadialLength::SlideCrossLineEnd(std::size_t index, POINT point)
{
    const bool firstEnd = index % 2 == 0;
    const std::size_t partner = firstEnd ? index + 1 : index - 1;
    const CVector3 u = AxisDirection(m_points);
    // s points from the moved end to its partner: rightwards for the first end on an upright axis,
    // leftwards for the second.
    const CVector3 s = firstEnd ? CVector3(-u.y, u.x, 0.0) : CVector3(u.y, -u.x, 0.0);
    // The pointer is projected along the axis onto the cross line: with an upright axis, an end at
    // (50, 200) and a pointer at (30, 260) give (30, 200).
    const CVector3 hit = IntersectRays(m_points[index], s, point, u);
    const std::optional<POINT> moved = RoundPoint({hit.x, hit.y});
    if (!moved) {
        return;
    }
    const std::optional<POINT> partnerEnd = Along(*moved, Distance(*moved, m_points[partner]), s.x, s.y);
    if (!partnerEnd) {
        return;
    }
    // Both ends are stored only once both are known, so a failure leaves the cross line unchanged.
    m_points[index] = *moved;
    m_points[partner] = *partnerEnd;
}

int CAnnotationRadialLength::HitTest(CTarnImage& image, POINT screenPoint)
{
    std::vector<POINT> screen;
    if (m_state == kStateCreating || !IsComplete() || !ScreenPoints(image, screen)) {
        return CTarnAnnotation::HitTest(image, screenPoint);
    }
    for (int code : {kHitAxis, kHitFirstCrossLine, kHitSecondCrossLine}) {
        // Codes 1, 2 and 3 map to the point pairs starting at 0, 2 and 4.
        const std::size_t a = 2 * std::size_t(code - 1);
        if (DistanceToSegment(screenPoint, screen[a], screen[a + 1]) < kHandleHitDistance) {
            return code;
        }
    }
    return CTarnAnnotation::HitTest(image, screenPoint);
}

bool CAnnotationRadialLength::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    POINT p = screenPoint;
    if (m_state != kStateDragging || m_dragHitCode < 1 || m_dragHitCode >= kHitHandle || !image.ScreenToImage(p)) {
        return CTarnAnnotation::OnMouseDrag(image, screenPoint);
    }
    const int dx = ClampToInt(std::int64_t(p.x) - m_lastDragPoint.x),
              dy = ClampToInt(std::int64_t(p.y) - m_lastDragPoint.y);
    m_lastDragPoint = p;
    if (m_dragHitCode == kHitFirstCrossLine || m_dragHitCode == kHitSecondCrossLine) {
        const std::size_t first = 2 * std::size_t(m_dragHitCode - 1);
        MovePoint(first, dx, dy);
        MovePoint(first + 1, dx, dy);
    } else {
        Offset(dx, dy);
    }
    return true;
}

std::string CAnnotationRadialLength::ValueText(CTarnImage& image) const
{
    const ToolSpacing spacing = ReadToolSpacing(image);
    const CVector3 u = AxisDirection(m_points);
    // Only the separation along the axis counts, not a sideways shift: with an upright axis, first
    // ends at (50, 250) and (70, 350) give 100 pixels.
    const double pixels = std::fabs(SignedDistanceToDirectedLine(m_points[2], m_points[4], {-u.y, u.x, 0.0}));
    return FormatText("%.2f%s", pixels * spacing.x, LengthUnit(spacing));
}

} // namespace mervok::tarn::annotation
