/*
 * Handles a marker placed by a single click and works out its vertical offset from the nearer end
 * of the CAnnotationChiroNUCCAIML line in the same image. The marker keeps no link to that line:
 * GetContactOffset looks it up on each call and returns 0 when either of the two lacks its points.
 */
#include "annotation/chiro/nucca/AnnotationChiroNUCCACONTACT.h"

#include "annotation/chiro/nucca/NuccaLines.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

#include <cmath>

namespace mervok::tarn::annotation {

CAnnotationChiroNUCCACONTACT::CAnnotationChiroNUCCACONTACT() : CTarnAnnotation(kTypeName) {}

bool CAnnotationChiroNUCCACONTACT::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    // A click that fails or throws leaves the tool passive, and it still counts as handled.
    try {
        if (!PlaceSingleClick(*this, image, screenPoint)) {
            SetState(kStatePassive);
        }
    } catch (...) {
        LogCurrentException();
        SetState(kStatePassive);
    }
    return true;
}

void CAnnotationChiroNUCCACONTACT::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        DrawHandles(canvas, MakeDrawingStyle(image, *this), screen);
    });
}

void CAnnotationChiroNUCCACONTACT::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

double CAnnotationChiroNUCCACONTACT::GetContactOffset(CTarnImage& image)
{
    if (m_points.size() != 1) {
        return 0.0;
    }
    const AnnotationPtr iml = image.GetAnnotations().FindFirstFiledAs(CAnnotationChiroNUCCAIML::kTypeName);
    if (!iml || iml->GetPoints().size() != 2) {
        return 0.0;
    }
    const POINT c = m_points[0];
    const POINT e0 = iml->GetPoints()[0], e1 = iml->GetPoints()[1];
    // At equal distances the second end is taken. With y pointing down, an end at y 500 and a
    // contact at y 420 with a spacing of 0.2 give 80 * 0.2 = 16, positive because the end lies
    // lower.
    const POINT nearer = Distance(e1, c) > Distance(e0, c) ? e0 : e1;
    return (double(nearer.y) - c.y) * ReadToolSpacing(image).y;
}

double ContactInches(double millimetres)
{
    // 50.8 becomes 2 inches and then 1.75, -50.8 becomes -1.75, and 5.08 stays at 0.2 because it
    // does not exceed 0.25.
    const double c = millimetres / 25.4;
    if (std::fabs(c) > 0.25) {
        return c >= 0.0 ? c - 0.25 : c + 0.25;
    }
    return c;
}

} // namespace mervok::tarn::annotation
