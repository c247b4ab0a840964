/*
 * Draws a chain of separate segments and, once creation is over, a dashed ideal arc between the
 * first and last points with their horizontal offset as a label. Clicks and pointer moves build
 * the chain through shared creation helpers, and the base class takes over afterwards. Draw works
 * on the converted points for the lines, while DrawIdealArcAndOffset starts again from the image
 * points and converts each result itself. Only the ideal angle is kept besides the points; the
 * plus and minus keys change it and the XML carries it.
 */
#include "annotation/chiro/curves/AnnotationChiroCSpineSegmentAnalysis.h"

#include "annotation/chiro/curves/CurveArcs.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/angle/AngleDrawing.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The offset label stands this far beside the upper end of the ideal arc, on the side away from its bulge.
constexpr int kLabelRightOfArc = 50;
// Both distances are image pixels, as they are added before the conversion to the screen, so the
// gap seen on the screen follows the zoom.
constexpr int kLabelLeftOfArc = 150;

std::string OffsetText(double offset, const ToolSpacing& spacing)
{
    // Inches need a known spacing, since only then is the offset a length in millimetres: 12.7
    // prints as 0.50 with the inch mark.
    if (spacing.known && DisplaySettings().inchDisplay) {
        return FormatText("%.2f\"", offset / kMillimetresPerInch);
    }
    return FormatText("%.0f%s", offset, LengthUnit(spacing));
}

} // namespace

bool CAnnotationChiroCSpineSegmentAnalysis::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    return PlaceChainedClick(*this, image, screenPoint, kCreatedPoints);
}

bool CAnnotationChiroCSpineSegmentAnalysis::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

bool CAnnotationChiroCSpineSegmentAnalysis::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key != kCurveKeyPlus && key != kCurveKeyMinus) {
        return false;
    }
    m_idealAngle.degrees = StepIdealAngle(m_idealAngle.degrees, key == kCurveKeyPlus ? 1.0 : -1.0);
    return true;
}

void CAnnotationChiroCSpineSegmentAnalysis::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        // Points pair up as 0-1, 2-3 and so on. With five points the fifth has no partner yet and
        // gets no line, and an empty list ends the loop at once.
        for (std::size_t i = 0; i + 1 < screen.size(); i += 2) {
            canvas.DrawLine(style.pen, ToPointF(screen[i]), ToPointF(screen[i + 1]));
        }
        // During creation the last point still follows the pointer, so the arc and offset wait for
        // the finished chain. They also need two points for a first and a last one.
        if (m_points.size() >= 2 && m_state != kStateCreating) {
            DrawIdealArcAndOffset(image, canvas, style);
        }
    });
}

void CAnnotationChiroCSpineSegmentAnalysis::DrawIdealArcAndOffset(CTarnImage& image, graphics::Canvas& canvas,
                                                                  DrawingStyle& style)
{
    const double t = m_idealAngle.degrees;
    const POINT first = m_points.front(), last = m_points.back();
    // The corner straight above the last point at the height of the first. For a first point (220,
    // 100) and a last point (200, 500) it is (200, 100), and the offset is 20 pixels times the
    // spacing.
    POINT level{last.x, first.y};
    // A single segment has no point 2 to tell the side: its arc bulges left, as for a point on the left.
    const bool bulgesRight = m_points.size() > 2 && CrossProduct(last, first, m_points[2]) > 0;

    const IdealArc ideal = MakeIdealArc(last, first.y, t, bulgesRight);
    // Without a finite circle only the arc is left out; the offset label and the cross are still
    // drawn.
    if (std::isfinite(ideal.radius) && std::isfinite(ideal.centreX) && std::isfinite(ideal.centreY)) {
        POINT centre{TruncToInt(ideal.centreX).value(), TruncToInt(ideal.centreY).value()};
        POINT topLeft{TruncToInt(centre.x - ideal.radius).value(), TruncToInt(centre.y - ideal.radius).value()};
        POINT bottomRight{TruncToInt(centre.x + ideal.radius).value(), TruncToInt(centre.y + ideal.radius).value()};
        image.ImageToScreen(topLeft);
        image.ImageToScreen(bottomRight);
        image.ImageToScreen(centre);
        DrawDashedArc(canvas, style.pen, graphics::RectF::FromLTRB(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y),
                      ideal.span.start, ideal.span.sweep);
    }

    const ToolSpacing spacing = ReadToolSpacing(image);
    const double offset = std::fabs(double(first.x) - last.x) * spacing.x;
    POINT labelAt{AddClamped(level.x, bulgesRight ? -kLabelLeftOfArc : kLabelRightOfArc), first.y};
    image.ImageToScreen(labelAt);
    DrawLabel(canvas, style, OffsetText(offset, spacing), ToPointF(labelAt));

    // The conversion overwrites the point in place, so it must come after the label position has
    // been derived from its image x.
    image.ImageToScreen(level);
    style.pen.SetDashStyle(graphics::DashStyle::Solid);
    DrawCrossMark(canvas, style.pen, ToPointF(level), 2.0 * style.penWidth);
}

void CAnnotationChiroCSpineSegmentAnalysis::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    // This class keeps no rectangle of what it drew, so there is no box to take out of the region.
    EmptyRegionWhenShown(image, m_points, region);
}

int CAnnotationChiroCSpineSegmentAnalysis::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& parent) { m_idealAngle.Write(parent); });
}

int CAnnotationChiroCSpineSegmentAnalysis::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& parent) { m_idealAngle.Read(parent); });
}

} // namespace mervok::tarn::annotation
