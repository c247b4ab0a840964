#include "annotation/chiro/uc/AnnotationChiroUCPL.h"

#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/chiro/uc/AnnotationChiroORTHOPL.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/Angle.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kUCPLTypeName = CAnnotationChiroUCPL::kAliasTypeName;
// The upper-cervical CSL line that the generic PL line would take its side from; no annotation carries it.
constexpr const char* kUCCSLTypeName = "TA_ANNO_CHIRO_UC_CSL";
constexpr std::size_t kReferencePointCount = 4;
// Far enough along a line to stand for the whole line on any film.
constexpr double kFarAlong = 99999.0;
// The tilt of the PL line is reported in these steps of a degree.
constexpr double kTiltDivisor = 2.4;
// The drawn PL line runs this many line lengths beyond each end.
constexpr double kDrawnExtension = 20.0;
// How far the reference segment reaches beyond the line's ends: far at creation, when the reference points
// still lie on the line's end, and a little once the user has placed them.
constexpr double kReferenceReachAtCreation = 200.0; // screen pixels
constexpr double kReferenceReach = 10.0;            // screen pixels
constexpr double kMillimetresPerInch = 25.4;
// The reference marks' crosses reach this many pen widths from their point.
constexpr double kCrossReach = 2.0;
// The left reference mark's pen is this much wider, so the two sides can be told apart.
constexpr double kLeftMarkWidening = 1.5;

} // namespace

CAnnotationChiroUCPL::CAnnotationChiroUCPL() : CAnnotationChiroUCPL(kUCPLTypeName) {}

CAnnotationChiroUCPL::CAnnotationChiroUCPL(const std::string& typeName)
{
    m_type = typeName;
    m_aliasType = kUCPLTypeName;
}

bool CAnnotationChiroUCPL::HasReferencePoints() const
{
    return m_type != CAnnotationChiroORTHOPL::kTypeName;
}

CAnnotationChiroUCPL::PointRoles CAnnotationChiroUCPL::GetPointRoles(CTarnImage& image)
{
    PointRoles roles;
    if (m_points.size() < kReferencePointCount) {
        return roles;
    }
    if (m_points[1].x < m_points[0].x) {
        std::swap(roles.a, roles.b);
    }
    if (m_points[3].x < m_points[2].x) {
        std::swap(roles.c, roles.d);
    }
    if (CheckCSLSide(image)) {
        std::swap(roles.c, roles.d);
    }
    return roles;
}

CVector3 CAnnotationChiroUCPL::GetDirection() const
{
    return RightwardLineDirection(m_points).value_or(kZeroVector3);
}

bool CAnnotationChiroUCPL::CheckCSLSide(CTarnImage& image)
{
    return CheckCSLSideAgainst(image, kUCCSLTypeName);
}

bool CAnnotationChiroUCPL::CheckCSLSideAgainst(CTarnImage& image, const std::string& referenceType)
{
    const AnnotationPtr referenceLine = image.GetAnnotations().FindFirstFiledAs(referenceType);
    if (!referenceLine) {
        return false;
    }
    const TAngle own(GetDirection());
    const TAngle reference(referenceLine->GetDirection());
    const double x = WrapDegrees(reference.GetAngle() - (own.GetDeviation() + 90.0));
    const double quadrant = own.GetQuadrantCount();
    return x > 0.0 && (quadrant == 0.0 || quadrant == 3.0);
}

double CAnnotationChiroUCPL::GetValue(CTarnImage& image)
{
    if (m_points.size() != kReferencePointCount) {
        return TAngle(GetDirection()).GetDeviation() / kTiltDivisor;
    }
    const ToolSpacing spacing = ReadToolSpacing(image);
    const PointRoles roles = GetPointRoles(image);
    const Point2D p = ToPoint2D(m_points[roles.d]);
    const Point2D a = ToPoint2D(m_points[roles.a]);
    const Point2D b = ToPoint2D(m_points[roles.b]);
    const Point2D u = (b - a).Normalized();
    const Point2D foot = ClosestPointOnSegment(p, a - u * kFarAlong, b + u * kFarAlong);
    return (p.y - foot.y) * spacing.y;
}

void CAnnotationChiroUCPL::SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint)
{
    if (!image.ScreenToImage(screenPoint)) {
        return;
    }
    const bool aligned = m_points.size() >= kReferencePointCount;
    const PointRoles roles = aligned ? GetPointRoles(image) : PointRoles{};
    SetPoint(index, screenPoint);
    if (aligned) {
        AlignReferenceLine(image, roles);
    }
}

void CAnnotationChiroUCPL::AlignReferenceLine(CTarnImage& image, const PointRoles& roles)
{
    if (m_points.size() < kReferencePointCount) {
        return;
    }
    Point2D p = ToPoint2D(m_points[roles.c]);
    Point2D q = ToPoint2D(m_points[roles.d]);
    const Point2D a = ToPoint2D(m_points[roles.a]);
    const Point2D u = (ToPoint2D(m_points[roles.b]) - a).Normalized();
    const double reach = m_points[1] == m_points[2] ? kReferenceReachAtCreation : kReferenceReach;
    ExtendReferencePoints(image, p, q, reach);
    Point2D meeting;
    if (SegmentIntersection({p.x, -kFarAlong}, {p.x, kFarAlong}, a + u * kFarAlong, a - u * kFarAlong, &meeting)) {
        p = meeting;
    }
    // The reference segment often reaches past the image's left edge: rounding must not shift it there.
    const std::optional<POINT> c = RoundPointHalfUp(p);
    const std::optional<POINT> d = RoundPointHalfUp({q.x, p.y});
    if (c && d) {
        m_points[roles.c] = *c;
        m_points[roles.d] = *d;
    }
}

void CAnnotationChiroUCPL::ExtendReferencePoints(CTarnImage& image, Point2D& p, Point2D& q, double screenPixels)
{
    const ToolSpacing screen = ReadScreenSpacing(image);
    const ToolSpacing spacing = ReadToolSpacing(image);
    // The reach is a screen length in millimetres: an image without a spacing has none (its screen spacing is
    // then not known either), and its reference points only drop onto the line.
    if (!screen.known) {
        return;
    }
    const bool swapped = CheckCSLSide(image);
    const PointRoles roles = GetPointRoles(image);
    const Point2D a = ToPoint2D(m_points[roles.a]);
    const Point2D b = ToPoint2D(m_points[roles.b]);
    const double reach = screen.x / spacing.x * screenPixels; // in image pixels
    const double left = a.x - reach;
    const double right = b.x + reach;
    if (swapped) {
        if (right > p.x) {
            p = {right, b.y};
        }
        if (left < q.x) {
            q = {left, p.y};
        }
    } else {
        if (left < p.x) {
            p = {left, a.y};
        }
        if (right > q.x) {
            q = {right, p.y};
        }
    }
}

bool CAnnotationChiroUCPL::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CAnnotationLine::OnLButtonDown(image, screenPoint);
    }
    if (m_points.empty()) {
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        return false;
    }
    if (m_points.size() == 2) {
        if (HasReferencePoints()) {
            AddScreenPoint(image, screenPoint.x, screenPoint.y);
            AddScreenPoint(image, screenPoint.x, screenPoint.y);
        }
        SetScreenPoint(image, 1, screenPoint);
        SetState(kStateIdle);
    }
    return true;
}

void CAnnotationChiroUCPL::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        DrawingStyle style = MakeDrawingStyle(image, *this);
        const double w = style.penWidth;
        DrawHandles(canvas, style, {screen.begin(), screen.begin() + std::min<std::size_t>(screen.size(), 2)});
        if (screen.size() >= 2) {
            DrawExtendedLine(canvas, style.pen, screen[0], screen[1], kDrawnExtension);
        }
        if (screen.size() != kReferencePointCount) {
            return;
        }
        const PointRoles roles = GetPointRoles(image);
        const POINT e = screen[roles.c];
        const POINT g = screen[roles.d];
        DrawCrossMark(canvas, style.pen, ToPointF(e), kCrossReach * w);
        DrawCrossMark(canvas, style.pen, ToPointF(g), kCrossReach * w);
        style.pen.SetDashStyle(graphics::DashStyle::Dash);
        // Without a spacing the inch is counted in pixels, as every length is then.
        const CVector3 inch(kMillimetresPerInch / ReadScreenSpacing(image).x, 0.0, 0.0);
        graphics::PointF start, end;
        SymmetricSegment(inch, e, 0.5, start, end);
        style.pen.SetWidth(kLeftMarkWidening * w);
        canvas.DrawLine(style.pen, start, end);
        SymmetricSegment(inch, g, 0.5, start, end);
        style.pen.SetWidth(w);
        canvas.DrawLine(style.pen, start, end);
    });
}

void CAnnotationChiroUCPL::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

} // namespace mervok::tarn::annotation
