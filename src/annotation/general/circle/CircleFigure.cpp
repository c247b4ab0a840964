/*
 * Shared mouse handling, drawing and size text for circles set by a fixed number of points. Draw
 * converts the points to the screen, marks each with a cross and hands over to the derived class's
 * DrawCircle only when the count is exact. DrawCircle can then turn a length in image pixels into
 * text with SizeText.
 */
#include "annotation/general/circle/CircleFigure.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolFrame.h"

#include <cmath>
#include <cstdint>

namespace mervok::tarn::annotation {

void DrawSizeBesideChord(graphics::Canvas& canvas, const DrawingStyle& style, const std::string& text,
                         const std::vector<POINT>& screen)
{
    // The middle of two int coordinates always lies in the int range; the division truncates towards zero.
    const std::int64_t middleX = (std::int64_t(screen[0].x) + screen[2].x) / 2;
    const std::int64_t middleY = (std::int64_t(screen[0].y) + screen[2].y) / 2;
    const double aside = 4.0 * style.font.GetHeight();
    // The text goes to the side of the chord away from point 1: with the chord's middle at x 100,
    // point 1 at 130 and a font height of 10 it is centred at 60. Equal x values also put it on
    // the left.
    const double x = middleX > screen[1].x ? double(middleX) + aside : double(middleX) - aside;
    DrawCenteredShadowText(canvas, style.font, style.brush, text, {std::trunc(x), double(middleY)});
}

CCircleFigure::CCircleFigure(std::string typeName, std::size_t pointCount)
    : CTarnAnnotation(std::move(typeName)),
      m_pointCount(pointCount)
{}

bool CCircleFigure::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    // The base sees the move only when creation did not use it.
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

void CCircleFigure::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    const bool complete = m_points.size() == m_pointCount;
    // An incomplete figure shows its point marks only while it is being created.
    if (m_state != kStateCreating && !complete) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        for (const POINT& p : screen) {
            DrawCrossMark(canvas, style.pen, ToPointF(p), 2.0 * style.penWidth);
        }
        if (complete) {
            DrawCircle(image, canvas, style, screen);
        }
    });
}

void CCircleFigure::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

std::string CCircleFigure::SizeText(CTarnImage& image, double pixels)
{
    const ToolSpacing spacing = ReadToolSpacing(image);
    // For example, 40 pixels at a spacing of 0.5 read 20.00, followed by the unit.
    return FormatText("%.2f%s", pixels * spacing.x, LengthUnit(spacing));
}

} // namespace mervok::tarn::annotation
