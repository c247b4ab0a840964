/*
 * Supplies what sets the chord curve apart from its base class: how a measured arc is shown, and
 * its radius in the XML. The base class places the points and measures the arc, then calls
 * DrawMeasuredArc with handles already drawn and the radius known.
 */
#include "annotation/chiro/curves/AnnotationChiroCurve.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"

#include <cmath>

namespace mervok::tarn::annotation {

bool CAnnotationChiroCurve::OnKeyDown(CTarnImage& image, KeyCode key, int)
{
    return StepRadiusByKey(image, key);
}

void CAnnotationChiroCurve::DrawMeasuredArc(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                                            const std::vector<POINT>& screen, const ScreenArc& arc)
{
    // The arc's box is truncated towards zero on each side.
    const double cx = arc.centre.x, cy = arc.centre.y, r = arc.radius;
    // Centre 100 with radius 50.7 gives edges 49 and 150, so a width of 101 rather than 101.4.
    const double left = std::trunc(cx - r), top = std::trunc(cy - r);
    canvas.DrawArc(style.pen, graphics::RectF(left, top, std::trunc(cx + r) - left, std::trunc(cy + r) - top),
                   arc.span.start, arc.span.sweep);
    // The sweep is signed: ends at 20 and 300 degrees give -80, labelled as 80.00.
    DrawLabel(
        canvas, style,
        FormatText("%.0f%s\n%.02f\xC2\xB0", m_radius, LengthUnit(ReadToolSpacing(image)), std::fabs(arc.span.sweep)),
        LabelAnchor(screen));
    // Set after the arc is drawn, so the cross is solid whatever dash the arc has.
    style.pen.SetDashStyle(graphics::DashStyle::Solid);
    DrawCrossMark(canvas, style.pen, ToPointF(arc.centre), 2.0 * style.penWidth);
}

int CAnnotationChiroCurve::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& parent) { WriteRadius(parent); });
}

int CAnnotationChiroCurve::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& parent) { ReadRadius(parent); });
}

} // namespace mervok::tarn::annotation
