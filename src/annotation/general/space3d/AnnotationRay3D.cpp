/*
 * Keeps a line through the patient as one point plus the row, column and position of the image it
 * was placed on, and shows where other images meet it. The creating click fills the plane first
 * and the point second; drawing then takes the cross product of the stored row and column as the
 * ray's direction. Nearly parallel to the current image's normal it becomes a dot, otherwise it is
 * clipped against the image's slab in millimetres and the remaining piece is projected to the
 * screen. The XML methods carry the same three plane vectors through the shared 3D frame.
 */
#include "annotation/general/space3d/AnnotationRay3D.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/space3d/Space3DFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr double kHitDistance = 4.0;
// Within 10 degrees of the image's normal the ray is drawn as a dot.
const double kHeadOnCosine = std::cos(0.17453292519943295);
// The ray runs this many millimetres either side of its point.
constexpr double kRayReach = 99999.0;

CVector3 Minus(const CVector3& a, const CVector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The unit of t depends on d: millimetres for the unit direction, a fraction from 0 to 1 for the
// full run of the clipped segment.
CVector3 Along(const CVector3& p, const CVector3& d, double t)
{
    return {p.x + t * d.x, p.y + t * d.y, p.z + t * d.z};
}

// The attribute names must stay those that ReadVectorChild looks up, or the vector silently keeps
// its old value on reading.
void WriteVector(const xmlcc::ElementPtr& parent, const char* name, const CVector3& v)
{
    const xmlcc::ElementPtr child = AddXmlChild(parent, name, "Unable to create new xml node");
    child->AddAttribute("x", FormatText("%f", v.x));
    child->AddAttribute("y", FormatText("%f", v.y));
    child->AddAttribute("z", FormatText("%f", v.z));
}

} // namespace

// The vectors are stored as given, since drawing normalizes their cross product. Swapping row and
// column reverses the direction but leaves the drawn line the same.
void CAnnotationRay3D::SetPlane(const CVector3& row, const CVector3& column, const CVector3& position)
{
    m_planeOX = row;
    m_planeOY = column;
    m_planePos = position;
}

int CAnnotationRay3D::HitTest(CTarnImage& image, POINT screenPoint)
{
    POINT p;
    if (m_points3d.empty() || !image.PatientToScreen(m_points3d[0], p, nullptr)) {
        return 0;
    }
    // The limit is inclusive, so a pointer exactly 4 pixels away still hits. The drawn line itself
    // is not tested.
    return Distance(p, screenPoint) <= kHitDistance ? 1 : 0;
}

bool CAnnotationRay3D::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarn3DAnnotation::OnLButtonDown(image, screenPoint);
    }
    // A further click during creation is used up without replacing the plane or the point.
    if (!m_points3d.empty()) {
        return true;
    }
    return CreatingClick(*this, [&] {
        // The plane is taken before the point is added, so an image without one leaves the ray
        // passive and without a point.
        if (!image.GetImagePlane(m_planeOX, m_planeOY, m_planePos)) {
            SetState(kStatePassive);
            return true;
        }
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        SetState(kStateIdle);
        return true;
    });
}

void CAnnotationRay3D::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawProjected(image, canvas, m_points3d, [&](const PatientProjection& projection) {
        // This check also covers DrawSlabCrossing, which reads the first patient point without
        // testing for it.
        if (projection.screen.empty()) {
            return;
        }
        CVector3 row, column, position;
        double thickness = 0.0;
        if (!image.GetImagePlane(row, column, position) || !image.GetSliceThickness(thickness)) {
            return;
        }
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const CVector3 direction = m_planeOX.Cross(m_planeOY).Normalized();
        const CVector3 normal = row.Cross(column).Normalized();
        // The absolute value makes opposite normals count as head-on too. At 5 degrees the cosine
        // is 0.996, above the limit of about 0.985, and a dot is drawn; at 30 degrees it is 0.866
        // and the ray is clipped as a line.
        if (std::fabs(direction.Dot(normal)) >= kHeadOnCosine) {
            const graphics::PointF c = ToPointF(projection.screen[0]);
            const double w = style.penWidth;
            // The outer circle keeps a radius of 4 pixels while the inner disc grows with the pen,
            // so from a pen width of 2 the disc fills the circle.
            canvas.DrawEllipse(style.pen, graphics::RectF(c.x - 4.0, c.y - 4.0, 8.0, 8.0));
            canvas.FillEllipse(style.brush, graphics::RectF(c.x - 2.0 * w, c.y - 2.0 * w, 4.0 * w, 4.0 * w));
            return;
        }
        DrawSlabCrossing(image, canvas, style.pen, direction, row, column, position, thickness);
    });
}

void CAnnotationRay3D::DrawSlabCrossing(CTarnImage& image, graphics::Canvas& canvas, const graphics::Pen& pen,
                                        const CVector3& direction, const CVector3& row, const CVector3& column,
                                        const CVector3& position, double thickness)
{
    if (direction.Length() < 0.0001) {
        return;
    }
    int width = 0, height = 0, bits = 0;
    image.GetImageSize(width, height, bits);
    const ToolSpacing spacing = ReadToolSpacing(image);
    const double sx = spacing.x, sy = spacing.y;
    // The slab in the image's own frame: across the rows, down the columns and along the normal.
    const std::array<CVector3, 3> axes{row.Normalized(), column.Normalized(), row.Cross(column).Normalized()};
    // The slab lies half a thickness to either side of the image plane: a thickness of 5 mm gives
    // -2.5 to 2.5 along the normal.
    const std::array<double, 3> low{0.0, 0.0, -thickness / 2.0};
    const std::array<double, 3> high{width * sx, height * sy, thickness / 2.0};

    // The segment from S = P + reach u to E = P - reach u, clipped to the slab (t from 0 at S to 1 at E).
    const CVector3 start = Along(m_points3d[0], direction, kRayReach);
    // The run spans both reaches, so t = 0.5 is the ray's own point.
    const CVector3 run = Along(CVector3{}, direction, -2.0 * kRayReach);
    // The interval starts as the whole segment and shrinks axis by axis. For a point on the plane,
    // a ray at 60 degrees to the normal and 5 mm thickness, the normal axis has s = 49999.5 and q
    // = -99999, which gives t from 0.499975 to 0.500025, about 10 mm of ray.
    double enter = 0.0, leave = 1.0;
    for (std::size_t k = 0; k < axes.size(); ++k) {
        const double s = Minus(start, position).Dot(axes[k]);
        const double q = run.Dot(axes[k]);
        // Parallel to this pair of faces the division below is unusable: the ray either misses the
        // slab entirely or is not limited by this axis.
        if (std::fabs(q) < 0.0001) {
            if (s < low[k] || s > high[k]) {
                return;
            }
            continue;
        }
        // The sign of q decides which face is met first, hence the smaller value for entering and
        // the larger for leaving.
        const double t1 = (low[k] - s) / q, t2 = (high[k] - s) / q;
        enter = std::max(enter, std::min(t1, t2));
        leave = std::min(leave, std::max(t1, t2));
    }
    // Touching the slab in a single point draws nothing, and the negated form also rejects values
    // that are not numbers.
    if (!(enter < leave)) {
        return;
    }
    POINT a, b;
    if (image.PatientToScreen(Along(start, run, enter), a, nullptr) &&
        image.PatientToScreen(Along(start, run, leave), b, nullptr)) {
        canvas.DrawLine(pen, ToPointF(a), ToPointF(b));
    }
}

void CAnnotationRay3D::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    // The projected point does not bound the piece of ray that is drawn, so no rectangle around it
    // would do as an update region.
    EmptyRegionWhenProjected(image, m_points3d, region);
}

int CAnnotationRay3D::ToXML(xmlcc::ElementPtr& element)
{
    return Write3DXml(*this, element, [&](const xmlcc::ElementPtr& e) {
        WriteVector(e, "planeOX", m_planeOX);
        WriteVector(e, "planeOY", m_planeOY);
        WriteVector(e, "planePos", m_planePos);
    });
}

int CAnnotationRay3D::FromXML(xmlcc::ElementPtr element)
{
    // The plane vectors are assigned before the base part is read, so they may have changed even
    // when the result is 0.
    return Read3DXml(*this, element, [&](const xmlcc::Element& e) {
        ReadVectorChild(e, "planeOX", m_planeOX);
        ReadVectorChild(e, "planeOY", m_planeOY);
        ReadVectorChild(e, "planePos", m_planePos);
    });
}

} // namespace mervok::tarn::annotation
