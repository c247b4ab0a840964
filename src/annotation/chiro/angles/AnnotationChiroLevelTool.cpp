/*
 * Draws a segment between two landmarks and labels it with its tilt and offset, and stores its
 * direction flag in the XML. Lines and label are placed with the converted screen points, while
 * the printed numbers come from the stored points and the image's spacing. The one flag
 * m_bVertical swaps the roles of x and y throughout Draw.
 */
#include "annotation/chiro/angles/AnnotationChiroLevelTool.h"

#include "annotation/chiro/angles/AngleLabels.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// The label stands this far beside the second landmark along the level direction, or this far back when
// the second landmark lies before the first.
constexpr double kLabelAhead = 5.0;
constexpr double kLabelBack = -60.0;
// ... and this far from it across the level direction.
constexpr double kLabelAcross = 10.0;

} // namespace

void CAnnotationChiroLevelTool::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        // With one landmark placed there is a handle but no segment, and the code below reads
        // index 1.
        if (s.size() < 2) {
            return;
        }
        const ToolSpacing spacing = ReadToolSpacing(image);
        const POINT p0 = m_points[0], p1 = m_points[1];
        canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(s[1]));
        const double across = m_bVertical ? double(p0.x) - p1.x : double(p0.y) - p1.y;
        // For the horizontal tool, landmarks at rows 100 and 110 with a y spacing of 0.5 give an
        // offset of 5.00, whichever was placed first.
        const double offset = std::fabs(across * (m_bVertical ? spacing.x : spacing.y));
        // Screen points (10, 20) and (90, 50) put the horizontal tool's corner at (90, 20).
        const POINT corner = m_bVertical ? POINT{s[0].x, s[1].y} : POINT{s[1].x, s[0].y};
        const bool backwards = m_bVertical ? s[1].y < s[0].y : s[1].x < s[0].x;
        const double shift = backwards ? kLabelBack : kLabelAhead;

        graphics::Pen reference = style.pen;
        reference.SetDashStyle(graphics::DashStyle::Dash);
        canvas.DrawLine(reference, ToPointF(s[0]), ToPointF(corner));
        DrawHandles(canvas, style, {corner});

        const std::optional<CVector3> u = DirectionOf(VectorBetween(p0, p1));
        if (!u) {
            return;
        }
        // Both forms give the tilt from the reference without a sign. Landmarks (100, 100) and
        // (200, 110) give a y part of about -0.0995 and 5.71 degrees; the vertical tool with (100,
        // 100) and (110, 200) gets 95.71 from the arc cosine, less 90.
        const double tilt = m_bVertical ? std::fabs(ClampedAcos(u->x) * kDegreesPerRadian - 90.0)
                                        : std::fabs(ClampedAsin(u->y) * kDegreesPerRadian);
        const graphics::PointF at = m_bVertical ? graphics::PointF{s[1].x + kLabelAcross, s[1].y + shift}
                                                : graphics::PointF{s[1].x + shift, s[1].y + kLabelAcross};
        DrawLabel(canvas, style, DegreesText2(tilt) + "\n" + FormatText("%.02f%s", offset, LengthUnit(spacing)), at);
    });
}

void CAnnotationChiroLevelTool::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

int CAnnotationChiroLevelTool::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [this](const xmlcc::ElementPtr& e) {
        AddXmlValueChild(e, "vertical", FormatText("%d", m_bVertical ? 1 : 0));
    });
}

int CAnnotationChiroLevelTool::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [this](const xmlcc::Element& e) {
        if (e.FindChild("vertical")) {
            // A child without a value makes the tool horizontal; it does not keep the earlier
            // direction.
            const std::optional<std::string> value = XmlValueChild(e, "vertical");
            m_bVertical = value && ParseInt(*value) == 1;
        }
    });
}

} // namespace mervok::tarn::annotation
