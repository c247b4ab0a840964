#include "annotation/chiro/nucca/NuccaLines.h"

#include "annotation/chiro/ao/AOLineBodies.h"
#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The ACL line changes colour while it runs closer than this to the PL line's direction.
constexpr double kParallelDegrees = 0.25;
constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;
// Each mark reaches half its length to either side of its point.
constexpr double kMarkHalf = 0.5;
// The protractor's extension crosses reach this many pen widths from their point.
constexpr double kCrossReach = 2.0;
// An extension shorter than this many image pixels is put back at the default length when a main point moves.
constexpr double kShortestExtension = 5.0;
constexpr double kDefaultExtension = 50.0;
// Each extension's length stands this many font heights above the extension's midpoint.
constexpr double kLabelRise = 2.0;
// The S-line runs this many point distances beyond point 1.
constexpr double kSLineExtension = 30.0;

// One inch on the screen along the screen direction from a to b; zero when the points coincide.
CVector3 ScreenInchAlong(CTarnImage& image, POINT a, POINT b)
{
    CVector3 k = VectorBetween(b, a);
    k.Normalize();
    const ToolSpacing screen = ReadScreenSpacing(image);
    return {k.x * kMillimetresPerInch / screen.x, k.y * kMillimetresPerInch / screen.y, 0.0};
}

void DrawInchMark(graphics::Canvas& canvas, const graphics::Pen& pen, const CVector3& inch, POINT centre)
{
    graphics::PointF start, end;
    SymmetricSegment(inch, centre, kMarkHalf, start, end);
    canvas.DrawLine(pen, start, end);
}

} // namespace

CNuccaLine::CNuccaLine(const std::string& typeName)
{
    m_type = typeName;
}

void CNuccaLine::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawFigure(image, canvas, style, screen);
    });
}

void CNuccaLine::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

CAnnotationChiroNUCCAIML::CAnnotationChiroNUCCAIML() : CNuccaLine(kTypeName) {}

CVector3 CAnnotationChiroNUCCAIML::GetDirection() const
{
    return RightwardLineDirection(m_points).value_or(kZeroVector3);
}

void CAnnotationChiroNUCCAIML::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                                          const std::vector<POINT>& screen)
{
    DrawHandles(canvas, style, screen);
    if (screen.size() < 2) {
        return;
    }
    const CVector3 inch = ScreenInchAlong(image, screen[0], screen[1]);
    DrawInchMark(canvas, style.pen, inch, screen[0]);
    DrawInchMark(canvas, style.pen, inch, screen[1]);
    const AnnotationPtr fcl = image.GetAnnotations().FindFirstFiledAs(CAnnotationChiroAO_FCL::kTypeName);
    if (!fcl) {
        return;
    }
    if (std::optional<POINT> x = MeetingWithReference(m_points[0], m_points[1], *fcl)) {
        image.ImageToScreen(*x);
        DrawInchMark(canvas, style.pen, inch, *x);
    }
}

CAnnotationChiroNUCCAPROT::CAnnotationChiroNUCCAPROT() : CNuccaLine(kTypeName) {}

CVector3 CAnnotationChiroNUCCAPROT::GetDirection() const
{
    if (m_points.size() < 2) {
        return kZeroVector3;
    }
    CVector3 d = VectorBetween(m_points[1], m_points[0]);
    d.Normalize();
    return d;
}

POINT CAnnotationChiroNUCCAPROT::OnLine(std::size_t i, POINT p) const
{
    const CVector3 d = GetDirection();
    if (d.x == 0.0) {
        // A vertical line gives no y for another x: the point keeps the height it had.
        return {p.x, i < m_points.size() ? m_points[i].y : p.y};
    }
    const std::optional<std::int32_t> y = i == 2
                                              ? TruncToInt(d.y * (double(p.x) - m_points[0].x) / d.x + m_points[0].y)
                                              : TruncToInt((double(p.x) - m_points[1].x) / d.x * d.y + m_points[1].y);
    return {p.x, y.value_or(p.y)};
}

void CAnnotationChiroNUCCAPROT::SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint)
{
    if (!image.ScreenToImage(screenPoint)) {
        return;
    }
    // With three points the second extension is missing, so a main point is set as given.
    if (index > 1 || m_points.size() < kPoints) {
        SetPoint(index, index == 2 || index == 3 ? OnLine(index, screenPoint) : screenPoint);
        return;
    }
    SetPoint(index, screenPoint);
    double a = std::floor(Distance(m_points[0], m_points[2]));
    double b = Distance(m_points[1], m_points[3]);
    a = a < kShortestExtension ? kDefaultExtension : a;
    b = b < kShortestExtension ? kDefaultExtension : b;
    const CVector3 d = GetDirection();
    const POINT p0 = m_points[0], p1 = m_points[1];
    SetPoint(2, PointOf(TruncToInt(p0.x - a * d.x), TruncToInt(p0.y - a * d.y)).value_or(p0));
    SetPoint(3, PointOf(TruncToInt(p1.x + b * d.x), TruncToInt(p1.y + b * d.y)).value_or(p1));
}

void CAnnotationChiroNUCCAPROT::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                                           const std::vector<POINT>& screen)
{
    DrawHandles(canvas, style,
                {screen.begin(), screen.begin() + std::ptrdiff_t(std::min<std::size_t>(screen.size(), 2))});
    if (screen.size() < 2) {
        return;
    }
    canvas.DrawLine(style.pen, ToPointF(screen[0]), ToPointF(screen[1]));
    if (m_points.size() == 2) {
        // The extension points appear on the first drawing of a protractor that has only its main points;
        // any other incomplete count is left alone, so drawing never adds points again and again.
        CVector3 r = VectorBetween(m_points[1], m_points[0]);
        if (r.x == 0.0 && r.y == 0.0) {
            r = {1.0, 1.0, 0.0};
        }
        r.Normalize();
        // The points are image points: the inch is counted in the image's pixels, whatever the zoom.
        const ToolSpacing imageSpacing = ReadToolSpacing(image);
        r = {r.x * kMillimetresPerInch / imageSpacing.x, r.y * kMillimetresPerInch / imageSpacing.y, 0.0};
        // Rounded to the nearest pixel: an inch of 25.4 / 0.1 pixels comes out a hair below 254 in floating
        // point, and cutting it off would make the inch 253 pixels and label it 25.30mm.
        const POINT p0 = m_points[0], p1 = m_points[1];
        AddPoint(RoundPointHalfUp({p0.x - r.x, p0.y - r.y}).value_or(p0));
        AddPoint(RoundPointHalfUp({p1.x + r.x, p1.y + r.y}).value_or(p1));
    } else if (m_points.size() != kPoints) {
        return;
    }
    POINT e2 = m_points[2], e3 = m_points[3];
    image.ImageToScreen(e2);
    image.ImageToScreen(e3);
    const ToolSpacing spacing = ReadToolSpacing(image);
    const double reach = kCrossReach * style.penWidth;
    DrawCrossMark(canvas, style.pen, ToPointF(e2), reach);
    DrawCrossMark(canvas, style.pen, ToPointF(e3), reach);
    style.pen.SetDashStyle(graphics::DashStyle::Dash);
    const auto drawExtension = [&](POINT from, POINT to, POINT imageFrom, POINT imageTo) {
        canvas.DrawLine(style.pen, ToPointF(from), ToPointF(to));
        const std::string text =
            FormatText("%.2f%s", DistanceScaled(imageFrom, imageTo, spacing.x, spacing.y), LengthUnit(spacing));
        const double width = canvas.MeasureString(text, style.font).width;
        const POINT middle = Midpoint(from, to);
        DrawLabel(canvas, style, text,
                  {double(middle.x) + std::trunc(-0.5 * width),
                   double(middle.y) - std::trunc(kLabelRise * style.font.GetHeight())});
    };
    drawExtension(screen[0], e2, m_points[0], m_points[2]);
    drawExtension(screen[1], e3, m_points[1], m_points[3]);
}

CAnnotationChiroNUCCAACL::CAnnotationChiroNUCCAACL() : CNuccaLine(kTypeName) {}

CVector3 CAnnotationChiroNUCCAACL::GetDirection() const
{
    return m_points.size() == 2 ? RightwardLineDirection(m_points).value_or(kZeroVector3) : kZeroVector3;
}

void CAnnotationChiroNUCCAACL::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                                          const std::vector<POINT>& screen)
{
    DrawHandles(canvas, style, screen);
    // Points that meet on the screen give the extensions no direction.
    if (screen.size() < 2 || screen[0] == screen[1]) {
        return;
    }
    CVector3 h = VectorBetween(screen[1], screen[0]);
    h.Normalize();
    const double inch = kMillimetresPerInch / ReadScreenSpacing(image).x;
    if (const AnnotationPtr pl = image.GetAnnotations().FindFirstFiledAs(CAnnotationChiroNUCCAPL::kTypeName)) {
        CVector3 k = VectorBetween(m_points[1], m_points[0]);
        k.Normalize();
        const double angle = ClampedAcos(pl->GetDirection().Dot(k)) * kDegreesPerRadian;
        if ((angle > 90.0 ? std::abs(angle - 180.0) : std::abs(angle)) < kParallelDegrees) {
            UseNextColorSet(style.pen, *this);
        }
    }
    const graphics::PointF s0 = ToPointF(screen[0]), s1 = ToPointF(screen[1]);
    canvas.DrawLine(style.pen, s0, {s0.x - inch * h.x, s0.y - inch * h.y});
    canvas.DrawLine(style.pen, s1, {s1.x - (1.0 - inch) * h.x, s1.y - (1.0 - inch) * h.y});
}

CAnnotationChiroNUCCASLINE::CAnnotationChiroNUCCASLINE() : CNuccaLine(kTypeName) {}

void CAnnotationChiroNUCCASLINE::DrawFigure(CTarnImage&, graphics::Canvas& canvas, DrawingStyle& style,
                                            const std::vector<POINT>& screen)
{
    DrawHandles(canvas, style, screen);
    if (screen.size() < 2) {
        return;
    }
    graphics::PointF start, end;
    ExtendSegment(screen[0], screen[1], kSLineExtension, start, end);
    canvas.DrawLine(style.pen, ToPointF(screen[0]), end);
}

} // namespace mervok::tarn::annotation
