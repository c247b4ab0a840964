/*
 * Reduces four points to one axis by joining the midpoints of the two pairs: the stored image
 * points give the direction, the converted screen points the drawn line.
 */
#include "annotation/general/podiatry/AnnotationPodLT.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/general/podiatry/PodiatryGeometry.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

CVector3 CAnnotationPodLT::GetDirection() const
{
    if (m_points.size() < kPoints) {
        return CVector3::Zero();
    }
    // The vector runs from the second midpoint to the first: (10, 0) and (10, 40) give (0, -40).
    return VectorBetween(Midpoint(m_points[0], m_points[1]), Midpoint(m_points[2], m_points[3]));
}

void CAnnotationPodLT::DrawFigure(CTarnImage&, graphics::Canvas& canvas, const DrawingStyle& style,
                                  const std::vector<POINT>& s)
{
    if (s.size() == kPoints) {
        DrawExtendedLine(canvas, style.pen, Midpoint(s[0], s[1]), Midpoint(s[2], s[3]), 1.2);
    }
}

} // namespace mervok::tarn::annotation
