/*
 * Runs a one-click figure from creation to display: the creating click lets the subclass lay its
 * points, and drawing joins them by the segments given at construction and asks the subclass for
 * the label text. An incomplete figure draws nothing.
 */
#include "annotation/general/radial/RadialFigure.h"

#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"

#include <algorithm>

namespace mervok::tarn::annotation {

CRadialFigure::CRadialFigure(std::string typeName, std::size_t pointCount, std::vector<Segment> segments,
                             std::size_t labelPoint)
    : CTarnAnnotation(std::move(typeName)),
      m_pointCount(pointCount),
      m_segments(std::move(segments)),
      m_labelPoint(labelPoint)
{}

bool CRadialFigure::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (!m_points.empty()) {
        return false;
    }
    LayFigure(image, screenPoint);
    SetState(kStateIdle);
    return true;
}

void CRadialFigure::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (!IsComplete()) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        // The indices given to the constructor must be below the point count; the completeness
        // check above then keeps them in range.
        for (const auto& [a, b] : m_segments) {
            canvas.DrawLine(style.pen, ToPointF(screen[a]), ToPointF(screen[b]));
        }
        DrawLabel(canvas, style, ValueText(image), ToPointF(screen[m_labelPoint]));
    });
}

void CRadialFigure::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

CRadialFigure::ArmLengths CRadialFigure::FigureArmLengths(CTarnImage& image)
{
    // Arms beyond a million pixels would only come from a nonsensical spacing. A spacing the tools accept is
    // positive and finite, so each length lies between 0 and that bound and converts to int as it is.
    constexpr double kLongest = 1.0e6;
    const ToolSpacing spacing = ReadToolSpacing(image);
    // Each direction has its own spacing, so both arms are 50 mm long even on non-square pixels:
    // 0.2 by 0.4 mm gives 250 and 125. The limit is applied before the cast, which is undefined
    // for a double outside the int range.
    return {static_cast<int>(std::min(50.0 / spacing.x, kLongest)),
            static_cast<int>(std::min(50.0 / spacing.y, kLongest))};
}

POINT CRadialFigure::Shifted(POINT p, std::int64_t dx, std::int64_t dy)
{
    return {AddClamped(p.x, dx), AddClamped(p.y, dy)};
}

} // namespace mervok::tarn::annotation
