/*
 * Measures the straight line between two points in patient space. Clicks place the ends, HitTest
 * finds an end to grab, and Draw projects both ends and joins them. The length comes from the
 * patient coordinates, so zooming or turning the view leaves it unchanged.
 */
#include "annotation/general/space3d/AnnotationMeasure3D.h"

#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/general/distance/LengthText.h"
#include "annotation/general/space3d/Space3DFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

int CAnnotationMeasure3D::HitTest(CTarnImage& image, POINT screenPoint)
{
    PatientProjection projection;
    // Each screen point needs its own plane distance for the loop below, so lists of different
    // length count as no hit.
    if (!image.PatientToScreenPoints(m_points3d, projection.screen, &projection.distances) ||
        projection.distances.size() != projection.screen.size()) {
        return 0;
    }
    for (std::size_t i = 0; i < projection.screen.size(); ++i) {
        // The lower index wins when both ends are near the pointer. The comparison is strict: a
        // pointer exactly kHandleHitDistance away misses.
        if (projection.OnPlane(i) && Distance(projection.screen[i], screenPoint) < kHandleHitDistance) {
            return kHitHandle + static_cast<int>(i);
        }
    }
    return 0;
}

bool CAnnotationMeasure3D::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PointByPointClick(*this, image, screenPoint, [&](std::size_t n) {
        // The second click moves the existing end, point 1, to its final place instead of adding a
        // point.
        if (n >= 2) {
            SetScreenPoint(image, 1, screenPoint);
            SetState(kStateIdle);
        }
        return true;
    });
}

double CAnnotationMeasure3D::GetLength() const
{
    if (m_points3d.size() != 2) {
        return 0.0;
    }
    const CVector3& a = m_points3d[0];
    const CVector3& b = m_points3d[1];
    // Ends at (0, 0, 0) and (3, 4, 0) give 5; the order of the ends does not matter.
    return CVector3(a.x - b.x, a.y - b.y, a.z - b.z).Length();
}

void CAnnotationMeasure3D::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawProjected(image, canvas, m_points3d, [&](const PatientProjection& projection) {
        const DrawingStyle style = MakeSolidStyle(image, *this);
        DrawPlaneMarks(canvas, style, projection, m_points3d.size() == 2 ? LengthText(GetLength(), true) : "");
        if (projection.screen.size() == 2) {
            canvas.DrawLine(style.pen, ToPointF(projection.screen[0]), ToPointF(projection.screen[1]));
        }
    });
}

void CAnnotationMeasure3D::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenProjected(image, m_points3d, region);
}

} // namespace mervok::tarn::annotation
