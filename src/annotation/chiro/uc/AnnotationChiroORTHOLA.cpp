#include "annotation/chiro/uc/AnnotationChiroORTHOLA.h"

#include "annotation/chiro/ao/AOLineBodies.h"
#include "annotation/chiro/ao/AnnotationChiroAOAXSP.h"
#include "annotation/chiro/uc/AnnotationChiroUCPL.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"

namespace mervok::tarn::annotation {

bool CAnnotationChiroORTHOLA::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PlaceFiveClicks(*this, image, screenPoint);
}

bool CAnnotationChiroORTHOLA::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

void CAnnotationChiroORTHOLA::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    AnnotationPtr pl = image.GetAnnotations().FindFirstByType(CAnnotationChiroUCPL::kAliasTypeName);
    // A PL line without both its points gives no line to end on: the axis then takes its usual length
    // instead of the whole figure being cut short.
    if (pl && pl->GetPoints().size() < 2) {
        pl = nullptr;
    }
    DrawSpinousAxisFigure(image, canvas, *this, pl.get(), true, false);
}

void CAnnotationChiroORTHOLA::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

double CAnnotationChiroORTHOLA::GetValue(CTarnImage& image)
{
    return AxspOffsetValue(image, m_points);
}

CVector3 CAnnotationChiroORTHOLA::GetDirection() const
{
    return AxspDirection(m_points);
}

} // namespace mervok::tarn::annotation
