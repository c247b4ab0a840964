#include "annotation/chiro/epic/EpicSixPointTools.h"

#include "annotation/chiro/ao/AnnotationChiroAOCircles.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "annotation/geometry/Matrix3.h"

#include <algorithm>
#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// The baseline from point 0 to point 3 is four grid units long.
constexpr double kBaselineUnits = 4.0;
// The grid's edge lines across the baseline are drawn at these many units, and its rows split each side of
// the baseline into quarters.
constexpr int kBaselineLines = 5;
constexpr int kRowsBeside = 4;
constexpr int kRowsAcross = 5;
// A grid row this close to where the rows end is the last one.
constexpr double kRowEnd = 0.0001;
// The mastoid's value stands this many screen pixels right of and below its points.
constexpr double kValueOffset = 10.0;

// Grid units to screen pixels and back: u along the baseline from point 0, t across it.
struct GridFrame {
    CMatrix3 toScreen;
    CMatrix3 toGrid;

    Point2D Grid(POINT screen) const
    {
        const CVector3 g = toGrid.TransformVector(screen.x, screen.y, 1.0);
        return {g.x, g.y};
    }
};

// None when point 0 and point 3 coincide: a grid of no size has no inverse.
std::optional<GridFrame> MakeGridFrame(const std::vector<POINT>& q)
{
    const double dx = double(q[3].x) - q[0].x;
    const double dy = double(q[3].y) - q[0].y;
    const double unit = std::hypot(dx, dy) / kBaselineUnits;
    const CMatrix3 toScreen = CMatrix3::Scaling(unit, unit) * CMatrix3::Rotation(std::atan2(dy, dx)) *
                              CMatrix3::Translation({double(q[0].x), double(q[0].y)});
    const std::optional<CMatrix3> toGrid = toScreen.Inverse();
    if (!toGrid) {
        return std::nullopt;
    }
    return GridFrame{toScreen, *toGrid};
}

void DrawGridSegment(graphics::Canvas& canvas, const graphics::Pen& pen, const GridFrame& frame, Point2D from,
                     Point2D to)
{
    const CVector3 a = frame.toScreen.TransformVector(from.x, from.y, 1.0);
    const CVector3 b = frame.toScreen.TransformVector(to.x, to.y, 1.0);
    const std::optional<POINT> start = PointOf(TruncToInt(a.x), TruncToInt(a.y));
    const std::optional<POINT> end = PointOf(TruncToInt(b.x), TruncToInt(b.y));
    if (start && end) {
        canvas.DrawLine(pen, ToPointF(*start), ToPointF(*end));
    }
}

// The lines across the baseline at each unit and at point 4, and the rows from point 0's line to point 4's:
// quarters from point 2's edge towards the baseline, then from the baseline out to point 4's edge.
void DrawGrid(graphics::Canvas& canvas, const graphics::Pen& pen, const GridFrame& frame, const std::vector<POINT>& q)
{
    const Point2D edge2 = frame.Grid(q[2]);
    const Point2D edge4 = frame.Grid(q[4]);
    for (int i = 0; i < kBaselineLines; ++i) {
        DrawGridSegment(canvas, pen, frame, {double(i), edge2.y}, {double(i), edge4.y});
    }
    DrawGridSegment(canvas, pen, frame, {edge4.x, edge2.y}, {edge4.x, edge4.y});
    // Counted as well as tested, so that rounding in the steps can never keep a row loop going.
    double t = edge2.y;
    for (int row = 0; row < kRowsBeside && std::abs(t) > kRowEnd; ++row, t -= edge2.y / kRowsBeside) {
        DrawGridSegment(canvas, pen, frame, {0.0, t}, {edge4.x, t});
    }
    const double step = edge4.y / (kRowsAcross - 1);
    t = 0.0;
    for (int row = 0; row < kRowsAcross && std::abs(t - edge4.y - step) > kRowEnd; ++row, t += step) {
        DrawGridSegment(canvas, pen, frame, {0.0, t}, {edge4.x, t});
    }
}

} // namespace

bool CAnnotationChiroEPICTransverseProcess::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (m_points.size() >= kPoints) {
        return true;
    }
    AddScreenPoint(image, screenPoint.x, screenPoint.y);
    if (m_points.size() < kPoints) {
        return false;
    }
    // The grid stays in view until the user clicks beside the tool.
    m_state = kStateDragging;
    return true;
}

void CAnnotationChiroEPICTransverseProcess::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandleCircles(canvas, style, screen);
        if (screen.size() < kPoints) {
            return;
        }
        style.pen.SetDashStyle(graphics::DashStyle::Solid);
        const std::optional<GridFrame> frame = MakeGridFrame(screen);
        if (frame && ShowsHandles(m_state)) {
            DrawGrid(canvas, style.pen, *frame, screen);
        }
        const std::optional<std::string> code = GridCode(screen);
        m_resultText = code.value_or("");
        m_resultValid = code.has_value();
    });
}

void CAnnotationChiroEPICTransverseProcess::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

AnnotationCode CAnnotationChiroEPICTransverseProcess::GetCode() const
{
    if (m_resultText.empty()) {
        return {"", false};
    }
    return {m_resultText, m_resultValid};
}

std::optional<std::string> CAnnotationChiroEPICTransverseProcess::GridCode(const std::vector<POINT>& q)
{
    const std::optional<GridFrame> frame = MakeGridFrame(q);
    if (!frame) {
        return std::nullopt;
    }
    const Point2D measured = frame->Grid(q[5]);
    const Point2D second = frame->Grid(q[1]);
    const Point2D edge2 = frame->Grid(q[2]);
    const Point2D edge4 = frame->Grid(q[4]);
    // Beyond the baseline's end the stretch up to point 4 counts as one unit.
    const auto compressed = [&](double u) {
        return u > kBaselineUnits ? (u - kBaselineUnits) / (edge4.x - kBaselineUnits) + kBaselineUnits : u;
    };
    const double a = compressed(measured.x);
    const double c = compressed(second.x);
    // A grid that runs right to left on the screen is read as its mirror image.
    const double across = q[3].x < q[0].x ? -measured.y : measured.y;
    const double b = kBaselineUnits * across / std::abs(across > 0.0 ? edge4.y : edge2.y);
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) {
        return std::nullopt;
    }
    return FormatText("(%.2f,%.2f),%.2f", a, b, c);
}

void CAnnotationChiroEPICM::UpdateValue(CTarnImage& image)
{
    std::vector<POINT> source = m_points;
    if (m_points.size() < kPoints || !image.ImageToSourcePoints(source)) {
        return;
    }
    const std::optional<ToolCircle> circle = FitToolCircle(source);
    // Points that all lie on one line fit no circle, and a shape of no roundness has no value.
    if (!circle) {
        m_valueValid = false;
        return;
    }
    double deviation = 0.0;
    for (const POINT& p : source) {
        deviation += std::abs(Distance(p, circle->centre) - circle->radius) / circle->radius;
    }
    m_value = 1.0 - deviation / double(source.size());
    m_valueValid = true;
}

AnnotationResult CAnnotationChiroEPICM::GetResult() const
{
    return {m_value, m_valueValid};
}

void CAnnotationChiroEPICM::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style)
{
    std::vector<POINT> screen = m_points;
    if (screen.size() < kPoints || !image.ImageToScreenPoints(screen)) {
        return;
    }
    UpdateValue(image);
    // Points that fit no circle show neither a circle nor a value.
    if (m_state == kStateIdle || !m_valueValid) {
        return;
    }
    DrawSourceFittedCircle(image, canvas, style.pen, m_points);
    const auto byX = [](POINT a, POINT b) { return a.x < b.x; };
    const auto byY = [](POINT a, POINT b) { return a.y < b.y; };
    const double x = std::max_element(screen.begin(), screen.end(), byX)->x + kValueOffset;
    const double y = std::max_element(screen.begin(), screen.end(), byY)->y + kValueOffset;
    DrawLabel(canvas, style, FormatText("%.2f", m_value), {x, y});
}

} // namespace mervok::tarn::annotation
