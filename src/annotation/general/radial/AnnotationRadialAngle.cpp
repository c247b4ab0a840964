/*
 * Lays a cross around the clicked centre, then keeps both lines straight through it as ends move.
 * Laying, moving and labelling all rely on the order in which the points are added.
 */
#include "annotation/general/radial/AnnotationRadialAngle.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

void CAnnotationRadialAngle::LayFigure(CTarnImage& image, POINT screenClick)
{
    AddScreenPoint(image, screenClick.x, screenClick.y);
    // A click that converts to no image point adds none, and then there is no centre to lay arms
    // from.
    if (m_points.empty()) {
        return;
    }
    const ArmLengths arm = FigureArmLengths(image);
    const POINT c = m_points[0];
    AddPoint(Shifted(c, 0, -arm.v));
    AddPoint(Shifted(c, 0, arm.v));
    AddPoint(Shifted(c, -arm.h, 0));
    AddPoint(Shifted(c, arm.h, 0));
}

void CAnnotationRadialAngle::SetPoint(std::size_t index, POINT point)
{
    if (!IsComplete()) {
        CTarnAnnotation::SetPoint(index, point);
        return;
    }
    if (index >= m_points.size()) {
        return;
    }
    const POINT centre = m_points[0];
    if (index == 0) {
        Offset(ClampToInt(std::int64_t(point.x) - centre.x), ClampToInt(std::int64_t(point.y) - centre.y));
        return;
    }
    CTarnAnnotation::SetPoint(index, point);
    const std::size_t opposite = index == 1 ? 2 : index == 3 ? 4 : index == 2 ? 1 : 3;
    const CVector3 d = VectorBetween(m_points[index], centre);
    const double e = d.Length();
    if (e == 0.0) {
        m_points[opposite] = centre;
        return;
    }
    const double r = Distance(centre, m_points[opposite]);
    // With the centre at (100, 100) and both arms 50 long, moving point 1 to (130, 60) gives d =
    // (30, -40) and e = 50, so point 2 goes to (70, 140).
    if (const std::optional<POINT> end =
            PointOf(TruncToInt(centre.x - r * d.x / e), TruncToInt(centre.y - r * d.y / e))) {
        m_points[opposite] = *end;
    }
}

std::string CAnnotationRadialAngle::ValueText(CTarnImage&) const
{
    // One end of each line is enough, since the other angles at the crossing follow; as laid, the
    // text is [90.00/90.00].
    const double alpha =
        AngleBetweenVectors(VectorBetween(m_points[0], m_points[1]), VectorBetween(m_points[0], m_points[3]));
    return FormatText("[%.2f/%.2f]", alpha, 180.0 - alpha);
}

} // namespace mervok::tarn::annotation
