/*
 * Collects a fixed number of clicked points and draws them with handles, passing the count given
 * at construction to the shared click helper and leaving the tool's own shape to the derived class
 * through DrawFigure.
 */
#include "annotation/chiro/ao/ChiroClickedPointsTool.h"

#include "annotation/chiro/ao/AOLineBodies.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/ToolFrame.h"

namespace mervok::tarn::annotation {

CChiroClickedPointsTool::CChiroClickedPointsTool(std::string typeName, std::string alias, std::size_t clicks)
    : CTarnAnnotation(std::move(typeName)),
      m_clicks(clicks)
{
    if (!alias.empty()) {
        m_aliasType = std::move(alias);
    }
}

bool CChiroClickedPointsTool::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PlaceCountedClicks(*this, image, screenPoint, m_clicks);
}

bool CChiroClickedPointsTool::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    // The base sees the move only when the creation step returns false, so one move is not handled
    // twice.
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

void CChiroClickedPointsTool::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        // The style is built once per draw and shared, so handles and figure match; the figure
        // comes last and lies on top.
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        DrawFigure(image, canvas, style);
    });
}

void CChiroClickedPointsTool::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

} // namespace mervok::tarn::annotation
