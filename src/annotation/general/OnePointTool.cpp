/*
 * Shares one-point creation, drawing and update-region handling among tools that differ only in
 * DrawAt and ExcludeAt. Both frames receive just point 0, so the hooks get its screen position as
 * screen[0].
 */
#include "annotation/general/OnePointTool.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/ToolFrame.h"

namespace mervok::tarn::annotation {

bool COnePointTool::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    // The base class sees the click only when PlaceSingleClick returns false, so a placing click
    // is not handled twice.
    return PlaceSingleClick(*this, image, screenPoint) || CTarnAnnotation::OnLButtonDown(image, screenPoint);
}

void COnePointTool::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.empty()) {
        return;
    }
    DrawInToolFrame(image, canvas, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        DrawAt(canvas, MakeDrawingStyle(image, *this), screen[0]);
    });
}

void COnePointTool::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.empty()) {
        return;
    }
    UpdateRegionInToolFrame(image, {m_points[0]}, [&](const std::vector<POINT>& screen) {
        // A pen width of 3 is passed on as 5.
        ExcludeAt(region, GetPenWidth(image, m_textMode) + 2.0, screen[0]);
    });
}

} // namespace mervok::tarn::annotation
