/*
 * Builds an angle in patient space from three clicks and draws it as two arms from a common
 * vertex. Point 0 is the vertex and points 1 and 2 are the arm ends. The angle is computed from
 * the patient coordinates, so it does not depend on how the view projects the arms.
 */
#include "annotation/general/space3d/AnnotationAngle3D.h"

#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/general/space3d/Space3DFrame.h"

#include <numbers>

namespace mervok::tarn::annotation {

bool CAnnotationAngle3D::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    // The first click is the vertex; each click then fixes the moving point and, until the second arm's
    // end is placed, adds the next one.
    return PointByPointClick(*this, image, screenPoint, [&](std::size_t n) {
        if (n > 3) {
            return true;
        }
        // With two points and n = 2, the click fixes point 1 and adds point 2 at the same place;
        // with n = 3 it fixes point 2 and ends creation.
        SetScreenPoint(image, n - 1, screenPoint);
        if (m_points3d.size() < 3) {
            AddScreenPoint(image, screenPoint.x, screenPoint.y);
            return false;
        }
        SetState(kStateIdle);
        return true;
    });
}

double CAnnotationAngle3D::GetAngle() const
{
    if (m_points3d.size() != 3) {
        return 0.0;
    }
    const CVector3& v = m_points3d[0];
    // Both arms are taken relative to the vertex. Arms along (1, 0, 0) and (0, 1, 0) give pi / 2,
    // shown as 90.0.
    const CVector3 a(m_points3d[1].x - v.x, m_points3d[1].y - v.y, m_points3d[1].z - v.z);
    const CVector3 b(m_points3d[2].x - v.x, m_points3d[2].y - v.y, m_points3d[2].z - v.z);
    return a.AngleTo(b) * 180.0 / std::numbers::pi;
}

void CAnnotationAngle3D::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawProjected(image, canvas, m_points3d, [&](const PatientProjection& projection) {
        const DrawingStyle style = MakeSolidStyle(image, *this);
        DrawPlaneMarks(canvas, style, projection,
                       m_points3d.size() == 3 ? FormatText("%.1f\u00B0", GetAngle()) : std::string());
        const std::vector<POINT>& s = projection.screen;
        // The arms wait for the third point, while the plane marks are drawn before that with an
        // empty label.
        if (s.size() == 3) {
            canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(s[1]));
            canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(s[2]));
        }
    });
}

void CAnnotationAngle3D::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenProjected(image, m_points3d, region);
}

} // namespace mervok::tarn::annotation
