/*
 * Keeps the angles of a LOC tool in step with its points: the handlers let a helper or the base
 * class place or move points, then call the derived class's Measure. While the tool is being
 * created, clicks and moves go to creation helpers; afterwards they go to the base class. Drags go
 * through the handle helper.
 */
#include "annotation/chiro/loc/LocAngleTool.h"

#include "annotation/chiro/common/HandleOnlyDrag.h"
#include "annotation/framework/CreationSteps.h"

namespace mervok::tarn::annotation {

CLocAngleTool::CLocAngleTool(std::string typeName, std::size_t pointCount)
    : CTarnAnnotation(std::move(typeName)),
      m_pointCount(pointCount)
{}

bool CLocAngleTool::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (!PlaceChainedClick(*this, image, screenPoint, m_pointCount)) {
        return false;
    }
    Measure(image);
    return true;
}

bool CLocAngleTool::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        // The base class goes first and Measure runs whatever it returned, so the angles match the
        // points even when the move counts as unhandled.
        const bool handled = CTarnAnnotation::OnMouseMove(image, screenPoint);
        Measure(image);
        return handled;
    }
    if (m_points.size() < 2 || !FollowPointerWhileCreating(*this, image, screenPoint)) {
        return false;
    }
    Measure(image);
    return true;
}

bool CLocAngleTool::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    if (!DragHandleOnly(*this, image, screenPoint, m_points.size())) {
        return false;
    }
    Measure(image);
    return true;
}

} // namespace mervok::tarn::annotation
