/*
 * Holds the behaviour the podiatry tools share: creation clicks are checked against the tool's own
 * point count, and drawing is a fixed sequence with two overridable steps.
 */
#include "annotation/general/podiatry/PodiatryTool.h"

#include "annotation/framework/ToolFrame.h"
#include "annotation/general/CreationClicks.h"

namespace mervok::tarn::annotation {

bool CPodiatryTool::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PointPerClickCreationClick(*this, image, screenPoint, m_pointCount);
}

void CPodiatryTool::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        // This runs with the converted screen points; one style serves both steps, and the figure
        // is drawn over the marks.
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawPointMarks(canvas, style, screen);
        DrawFigure(image, canvas, style, screen);
    });
}

void CPodiatryTool::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

void CPodiatryTool::DrawPointMarks(graphics::Canvas& canvas, const DrawingStyle& style,
                                   const std::vector<POINT>& screen)
{
    DrawHandles(canvas, style, screen);
}

} // namespace mervok::tarn::annotation
