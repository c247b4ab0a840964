/*
 * Shows a patient-space point as a filled circle whose size depends on how far the image plane is
 * from it. ScreenRadius turns that distance into pixels and serves both HitTest and Draw, so the
 * area that can be grabbed is the circle that is seen. The radius is the only value added to the
 * common 3D XML.
 */
#include "annotation/general/space3d/AnnotationPoint3D.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/general/space3d/Space3DFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// The circle's fill keeps the colour and takes this alpha.
constexpr std::uint32_t kFillAlpha = 0x1E000000u;

} // namespace

std::optional<double> CAnnotationPoint3D::ScreenRadius(CTarnImage& image, double planeDistance) const
{
    // The absolute value treats planes on either side of the point alike. A radius of 10 with a
    // plane 4 away leaves 6, which at a screen spacing of 0.5 becomes 12 pixels.
    const float radiusHere = m_radius - std::fabs(static_cast<float>(planeDistance));
    // Written as a negated comparison so that a NaN radius also yields no circle.
    if (!(radiusHere > 0.0f)) {
        return std::nullopt;
    }
    const ToolSpacing screen = ReadScreenSpacing(image);
    // Without a known spacing, millimetres cannot be turned into pixels, so the point is neither
    // drawn nor hit.
    if (!screen.known) {
        return std::nullopt;
    }
    return radiusHere / screen.y;
}

int CAnnotationPoint3D::HitTest(CTarnImage& image, POINT screenPoint)
{
    if (m_points3d.empty()) {
        return 0;
    }
    POINT centre;
    double distance = 0.0;
    if (!image.PatientToScreen(m_points3d[0], centre, &distance)) {
        return 0;
    }
    const std::optional<double> r = ScreenRadius(image, distance);
    // An empty radius fails the test before it is dereferenced; the rim itself counts as a hit.
    return r && Distance(centre, screenPoint) <= *r ? 1 : 0;
}

bool CAnnotationPoint3D::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return OnePointCreationClick(*this, image, screenPoint);
}

void CAnnotationPoint3D::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawProjected(image, canvas, m_points3d, [&](const PatientProjection& projection) {
        if (projection.screen.empty()) {
            return;
        }
        const std::optional<double> r = ScreenRadius(image, projection.distances[0]);
        if (!r) {
            return;
        }
        const DrawingStyle style = MakeSolidStyle(image, *this);
        const graphics::PointF c = ToPointF(projection.screen[0]);
        const graphics::RectF circle(c.x - *r, c.y - *r, 2.0 * *r, 2.0 * *r);
        // The mask drops the colour's own alpha first; otherwise its bits would mix with
        // kFillAlpha.
        const graphics::Color fill((GetColor(false) & 0xFFFFFFu) | kFillAlpha);
        canvas.FillEllipse(graphics::Brush::Solid(fill), circle);
        canvas.DrawEllipse(style.pen, circle);
    });
}

void CAnnotationPoint3D::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenProjected(image, m_points3d, region);
}

int CAnnotationPoint3D::ToXML(xmlcc::ElementPtr& element)
{
    return Write3DXml(*this, element,
                      [&](const xmlcc::ElementPtr& e) { AddXmlValueChild(e, "radius", FormatText("%f", m_radius)); });
}

int CAnnotationPoint3D::FromXML(xmlcc::ElementPtr element)
{
    return Read3DXml(*this, element, [&](const xmlcc::Element& e) {
        if (const std::optional<std::string> radius = XmlValueChild(e, "radius")) {
            // Text that does not parse as a number leaves the radius as it was, like a missing
            // element.
            m_radius = static_cast<float>(ParseXmlNumber(*radius).value_or(m_radius));
        }
    });
}

} // namespace mervok::tarn::annotation
