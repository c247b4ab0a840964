#include "annotation/chiro/nucca/NuccaVertexTools.h"

#include "annotation/chiro/ao/AOLineBodies.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// The AR line ends on the first annotation that is, or counts as, the upper-cervical PL line; without one
// it reaches a quarter of its length beyond the first group's point.
constexpr const char* kPLTypeName = "TA_ANNO_CHIRO_UC_PL";
constexpr double kArOvershoot = 0.25;
// The AR's vertical guide reaches this many screen pixels above and below the second group's point.
constexpr double kArGuideReach = 6000.0;
// Each cross reaches this many pen widths from its centre.
constexpr double kCrossReach = 2.0;
// The VFL's line runs this many centre distances beyond its first centre, and one more beyond the second.
constexpr double kVflExtension = 10.0;
// The construction pair stands three inches above the first pair and two inches wide.
constexpr double kConstructionRise = 76.2;  // mm
constexpr double kConstructionWidth = 50.8; // mm
// tan 53 degrees: the apex height of the VSP's triangle per half of its base.
constexpr double kApexHeightPerHalfBase = 1.32704482162041;
// The VSP's reference lines run this far (screen pixels, or midpoint distances) beyond their point.
constexpr double kVerticalReach = 3000.0;
constexpr double kReferenceExtension = 100.0;
// The end of a VSP's vertical direction below its first pair's midpoint, in image pixels.
constexpr int kVerticalEndDrop = 1000;

// -1 when the view shows the image upside down (a point lower in the image lies higher on the screen), else 1.
double ScreenOrientationSign(CTarnImage& image)
{
    std::vector<POINT> probe{{0, 0}, {10, 10}};
    if (image.ImageToScreenPoints(probe) && probe[1].y < probe[0].y) {
        return -1.0;
    }
    return 1.0;
}

// A cross of half-width 2w at the screen position of the image point.
void DrawCrossAt(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style, POINT imagePoint)
{
    image.ImageToScreen(imagePoint);
    DrawCrossMark(canvas, style.pen, ToPointF(imagePoint), kCrossReach * style.penWidth);
}

std::vector<POINT> PointsFrom(const std::vector<POINT>& points, std::size_t first, std::size_t count)
{
    return {points.begin() + std::ptrdiff_t(first), points.begin() + std::ptrdiff_t(first + count)};
}

} // namespace

CAnnotationChiroNUCCAAR::CAnnotationChiroNUCCAAR() : CChiroClickedPointsTool(kTypeName, "", kPoints) {}

bool CAnnotationChiroNUCCAAR::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    return ToggleOnAnalysisKey(m_verticalLine, key);
}

double CAnnotationChiroNUCCAAR::GetValue(CTarnImage& image)
{
    return AxspOffsetValue(image, m_points);
}

CVector3 CAnnotationChiroNUCCAAR::GetDirection() const
{
    if (m_points.size() != kPoints) {
        return kZeroVector3;
    }
    CVector3 d = VectorBetween(AxspGroupPoint(PointsFrom(m_points, 3, 3)), AxspGroupPoint(m_points));
    d.Normalize();
    return d.y > 0.0 ? d.Reversed() : d;
}

void CAnnotationChiroNUCCAAR::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style)
{
    if (m_points.size() > 1) {
        DrawCrossAt(image, canvas, style, AxspFirstMidpoint(m_points));
    }
    if (m_points.size() > 2) {
        DrawCrossAt(image, canvas, style, AxspGroupPoint(m_points));
    }
    if (m_points.size() > 4) {
        DrawCrossAt(image, canvas, style, Midpoint(m_points[3], m_points[4]));
    }
    if (m_points.size() != kPoints) {
        return;
    }
    const POINT g1 = AxspGroupPoint(m_points);
    const POINT g2 = AxspGroupPoint(PointsFrom(m_points, 3, 3));
    DrawCrossAt(image, canvas, style, g2);
    POINT x = g2, y = g1;
    image.ImageToScreen(x);
    image.ImageToScreen(y);
    graphics::PointF start, end;
    ExtendSegment(x, y, kArOvershoot, start, end);
    if (const AnnotationPtr pl = image.GetAnnotations().FindFirstByType(kPLTypeName)) {
        if (std::optional<POINT> meeting = MeetingWithReference(g2, g1, *pl)) {
            image.ImageToScreen(*meeting);
            end = ToPointF(*meeting);
        }
    }
    canvas.DrawLine(style.pen, ToPointF(x), end);
    if (m_verticalLine) {
        DrawVerticalGuide(canvas, style, *this, x, kArGuideReach);
    }
}

CAnnotationChiroNUCCAVFL::CAnnotationChiroNUCCAVFL() : CChiroClickedPointsTool(kTypeName, "", kPoints) {}

CVector3 CAnnotationChiroNUCCAVFL::GetDirection() const
{
    if (m_points.size() != kPoints) {
        return kZeroVector3;
    }
    CVector3 d = VectorBetween(Centroid(PointsFrom(m_points, 0, 4)), Centroid(PointsFrom(m_points, 4, 4)));
    if (d.x < 0.0) {
        d = d.Reversed();
    }
    d.Normalize();
    return d;
}

void CAnnotationChiroNUCCAVFL::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style)
{
    if (m_points.size() <= 3) {
        return;
    }
    POINT a = Centroid(PointsFrom(m_points, 0, 4));
    DrawCrossAt(image, canvas, style, a);
    if (m_points.size() != kPoints) {
        return;
    }
    POINT b = Centroid(PointsFrom(m_points, 4, 4));
    DrawCrossAt(image, canvas, style, b);
    image.ImageToScreen(a);
    image.ImageToScreen(b);
    DrawExtendedLine(canvas, style.pen, a, b, kVflExtension);
}

CAnnotationChiroNUCCAVSP::CAnnotationChiroNUCCAVSP() : CChiroClickedPointsTool(kTypeName, "", kClickedPoints) {}

bool CAnnotationChiroNUCCAVSP::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    const bool creating = m_state == kStateCreating;
    const bool handled = CChiroClickedPointsTool::OnLButtonDown(image, screenPoint);
    if (creating && m_state == kStateIdle && m_points.size() == kClickedPoints) {
        AppendConstructionPoints(image);
    }
    return handled;
}

void CAnnotationChiroNUCCAVSP::AppendConstructionPoints(CTarnImage& image)
{
    const POINT m = Midpoint(m_points[0], m_points[1]);
    const ToolSpacing spacing = ReadToolSpacing(image);
    std::int64_t rise = TruncToInt(kConstructionRise / spacing.y + 0.5).value_or(0);
    const std::int64_t half = TruncToInt(kConstructionWidth / (2.0 * spacing.x) + 0.5).value_or(0);
    if (ScreenOrientationSign(image) < 0.0) {
        rise = -rise;
    }
    const std::int32_t y = AddClamped(m.y, -rise);
    AddPoint({AddClamped(m.x, -half), y});
    AddPoint({AddClamped(m.x, half), y});
}

POINT CAnnotationChiroNUCCAVSP::ProjectedPoint(CTarnImage& image) const
{
    const double s = ScreenOrientationSign(image);
    const double dx = double(m_points[3].x) - m_points[2].x;
    const double dy = double(m_points[3].y) - m_points[2].y;
    const double reach = std::sqrt(dx * dx + dy * dy) * 0.5 * kApexHeightPerHalfBase;
    CVector3 n(dy, -dx, 0.0);
    if (n.y < 0.0) {
        n = n.Reversed();
    }
    n.Normalize();
    const POINT m = Centroid(PointsFrom(m_points, 2, 2));
    return PointOf(TruncToInt(s * reach * n.x + m.x + 0.5), TruncToInt(s * reach * n.y + m.y + 0.5)).value_or(m);
}

double CAnnotationChiroNUCCAVSP::GetValue(CTarnImage& image)
{
    if (m_points.size() < kClickedPoints) {
        return 0.0;
    }
    const POINT p = ProjectedPoint(image);
    const POINT m01 = Centroid(PointsFrom(m_points, 0, 2));
    const double offset = m_points.size() == kPoints
                              ? SignedDistanceToLine(p, m01, Centroid(PointsFrom(m_points, 4, 2)))
                              : double(p.x) - m01.x;
    return offset * ReadToolSpacing(image).x;
}

CVector3 CAnnotationChiroNUCCAVSP::GetDirection() const
{
    const POINT m01 = m_points.size() >= kClickedPoints ? Centroid(PointsFrom(m_points, 0, 2)) : POINT{};
    if (m_points.size() == kClickedPoints) {
        // Straight down whatever the row of the midpoint: the end point must lie below it, also on row 0.
        const POINT end{m01.x, AddClamped(m01.y, kVerticalEndDrop)};
        return VectorBetween(end, m01).Normalized();
    }
    if (m_points.size() != kPoints) {
        return kZeroVector3;
    }
    CVector3 d = VectorBetween(Centroid(PointsFrom(m_points, 4, 2)), m01);
    d.Normalize();
    return d;
}

void CAnnotationChiroNUCCAVSP::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style)
{
    // A VSP read with only its clicked points gets its construction points once it rests; this pass still
    // draws it with the points it had.
    const std::size_t count = m_points.size();
    if (count < 2) {
        return;
    }
    POINT i = Centroid(PointsFrom(m_points, 0, 2));
    DrawCrossAt(image, canvas, style, i);
    image.ImageToScreen(i);
    if (count <= 3) {
        return;
    }
    DrawCrossAt(image, canvas, style, ProjectedPoint(image));
    if (m_state != kStateCreating && count == kClickedPoints) {
        AppendConstructionPoints(image);
    }
    graphics::PointF start, end;
    if (count == kClickedPoints) {
        ExtendAlongVector(CVector3(0.0, 1.0, 0.0), i, kVerticalReach, start, end);
        canvas.DrawLine(style.pen, start, end);
    } else if (count == kPoints) {
        POINT s4 = m_points[4], s5 = m_points[5];
        image.ImageToScreen(s4);
        image.ImageToScreen(s5);
        const POINT k = Midpoint(s4, s5);
        DrawCrossMark(canvas, style.pen, ToPointF(k), kCrossReach * style.penWidth);
        DrawExtendedLine(canvas, style.pen, i, k, kReferenceExtension);
    }
}

} // namespace mervok::tarn::annotation
