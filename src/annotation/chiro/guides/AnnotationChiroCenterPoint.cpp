#include "annotation/chiro/guides/AnnotationChiroCenterPoint.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

constexpr double kPerpendicularLength = 100.0; // screen pixels
// The update region keeps the handles in squares of this many widened pens, and the cross of this
// half-size in widened pens.
constexpr double kUpdateHandleSide = 2.5;
constexpr double kUpdateCrossHalf = 4.0;
constexpr int kStateShowsSide = 2;

struct CentreFigure {
    POINT middle;
    std::optional<POINT> perpendicularEnd; // only while hovered, dragged or in state 2
};

// The states in which the tool shows to which side its perpendicular points.
bool ShowsPerpendicular(int state)
{
    return state == kStateShowsSide || state == CTarnAnnotation::kStateDragging ||
           state == CTarnAnnotation::kStateHover;
}

// The end of the perpendicular from the middle of s0-s1, on the side given (+1 down the screen). A vertical
// pair has a horizontal perpendicular (+1 to the right); two landmarks in one place have none.
std::optional<POINT> PerpendicularEnd(POINT s0, POINT s1, POINT middle, double side)
{
    const double dx = double(s1.x) - s0.x, dy = double(s1.y) - s0.y;
    if (dx == 0.0 && dy == 0.0) {
        return std::nullopt;
    }
    double ex = side, ey = 0.0;
    if (dx != 0.0) {
        const double a = -(dy * side) / dx;
        const double length = std::sqrt(a * a + side * side);
        ex = a / length;
        ey = side / length;
    }
    return PointOf(RoundToInt(middle.x + kPerpendicularLength * ex), RoundToInt(middle.y + kPerpendicularLength * ey));
}

std::optional<CentreFigure> FigureOf(const std::vector<POINT>& s, int state, double side)
{
    if (s.size() < 2) {
        return std::nullopt;
    }
    const std::optional<POINT> middle =
        PointOf(RoundToInt((std::int64_t(s[0].x) + s[1].x) * 0.5), RoundToInt((std::int64_t(s[0].y) + s[1].y) * 0.5));
    if (!middle) {
        return std::nullopt;
    }
    CentreFigure figure{*middle, std::nullopt};
    if (ShowsPerpendicular(state)) {
        figure.perpendicularEnd = PerpendicularEnd(s[0], s[1], *middle, side);
    }
    return figure;
}

} // namespace

int CAnnotationChiroCenterPoint::HitTest(CTarnImage& image, POINT screenPoint)
{
    const int code = CAnnotationLine::HitTest(image, screenPoint);
    return code == 1 ? 0 : code;
}

bool CAnnotationChiroCenterPoint::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key != kKeyFlip && key != kKeyFlipLower) {
        return false;
    }
    m_dSide = -m_dSide;
    return true;
}

void CAnnotationChiroCenterPoint::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        const std::optional<CentreFigure> figure = FigureOf(s, m_state, m_dSide);
        if (!figure) {
            return;
        }
        DrawCrossMark(canvas, style.pen, ToPointF(figure->middle), 2.0 * style.penWidth);
        if (figure->perpendicularEnd) {
            canvas.DrawLine(style.pen, ToPointF(figure->middle), ToPointF(*figure->perpendicularEnd));
        }
    });
}

void CAnnotationChiroCenterPoint::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& s) {
        const double width = GetPenWidth(image, m_textMode) + 2.0;
        for (const POINT& p : s) {
            ExcludeSquare(region, ToPointF(p), kUpdateHandleSide * width);
        }
        const std::optional<CentreFigure> figure = FigureOf(s, m_state, m_dSide);
        if (!figure) {
            return;
        }
        const graphics::PointF m = ToPointF(figure->middle);
        const double r = kUpdateCrossHalf * width;
        ExcludeWidenedLine(region, width, {m.x - r, m.y - r}, {m.x + r, m.y + r});
        ExcludeWidenedLine(region, width, {m.x + r, m.y - r}, {m.x - r, m.y + r});
        if (figure->perpendicularEnd) {
            ExcludeWidenedLine(region, width, m, ToPointF(*figure->perpendicularEnd));
        }
    });
}

} // namespace mervok::tarn::annotation
