/*
 * Draws a measured arc together with a dashed ideal arc of a chosen angle, and labels the
 * horizontal offset and both angles. The base class supplies the measured arc and its radius
 * handling; DrawMeasuredArc adds the rest and calls DrawIdealArc, which works from the image
 * points and converts its result to the screen. The box left in m_drawnBox is what AddUpdateRegion
 * uses until the next drawing or until ForgetDrawnArc clears it. The ideal angle is changed by the
 * bracket keys and stored in the XML beside the radius.
 */
#include "annotation/chiro/curves/AnnotationChiroCSpineAnalysis.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/general/angle/AngleDrawing.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mervok::tarn::annotation {

namespace {

// The lower and the upper of the two chord ends (y grows downwards); at equal heights both are point 1.
std::pair<POINT, POINT> BottomAndTop(POINT p0, POINT p1)
{
    return {p1.y < p0.y ? p0 : p1, p1.y <= p0.y ? p1 : p0};
}

RECT Union(const RECT& a, const RECT& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

} // namespace

bool CAnnotationChiroCSpineAnalysis::OnKeyDown(CTarnImage& image, KeyCode key, int)
{
    if (key == kCurveKeyLeftBracket || key == kCurveKeyRightBracket) {
        // The key counts as handled whether or not the step changes the angle, so a bracket at the
        // end of the range is not passed on.
        m_idealAngle.degrees = StepIdealAngle(m_idealAngle.degrees, key == kCurveKeyLeftBracket ? -1.0 : 1.0);
        return true;
    }
    return StepRadiusByKey(image, key);
}

// Needs three points in both m_points and the screen list, because DrawIdealArc reads index 2 of
// each to find the side of the bulge.
void CAnnotationChiroCSpineAnalysis::DrawMeasuredArc(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                                                     const std::vector<POINT>& screen, const ScreenArc& arc)
{
    // The measured arc's box is rounded on each side (its radius is finite, so every side is a pixel).
    const double cx = arc.centre.x, cy = arc.centre.y, r = arc.radius;
    const RECT measured{RoundToInt(cx - r).value(), RoundToInt(cy - r).value(), RoundToInt(cx + r).value(),
                        RoundToInt(cy + r).value()};
    canvas.DrawArc(style.pen, measured.ToRectF(), arc.span.start, arc.span.sweep);

    const std::optional<RECT> ideal = DrawIdealArc(image, canvas, style.pen, screen);
    m_drawnBox = ideal ? Union(measured, *ideal) : measured;

    // The offset is horizontal: the distance from the upper point to the point at its height straight
    // above the lower one.
    const auto [bottom, top] = BottomAndTop(m_points[0], m_points[1]);
    const ToolSpacing spacing = ReadToolSpacing(image);
    // Measured in image pixels and scaled by the horizontal spacing, so zoom does not change it: x
    // values of 100 and 130 with a spacing of 0.5 give 15.
    const double offset = std::fabs(double(top.x) - bottom.x) * spacing.x;
    DrawLabel(canvas, style,
              FormatText("%.0f%s\n%.02f\xC2\xB0\n(%.02f\xC2\xB0)", offset, LengthUnit(spacing),
                         std::fabs(arc.span.sweep), std::fabs(m_idealAngle.degrees)),
              LabelAnchor(screen));

    POINT level{bottom.x, top.y};
    image.ImageToScreen(level);
    // The cross is drawn with a solid pen. The style belongs to the caller, so the change outlasts
    // this method and must follow the arcs drawn with the same pen.
    style.pen.SetDashStyle(graphics::DashStyle::Solid);
    DrawCrossMark(canvas, style.pen, ToPointF(level), 2.0 * style.penWidth);
}

std::optional<RECT> CAnnotationChiroCSpineAnalysis::DrawIdealArc(CTarnImage& image, graphics::Canvas& canvas,
                                                                 const graphics::Pen& pen,
                                                                 const std::vector<POINT>& screen)
{
    const double t = m_idealAngle.degrees;
    const auto [bottom, top] = BottomAndTop(m_points[0], m_points[1]);
    // A third point exactly on the chord gives 0 and counts as a bulge to the left; the screen
    // test below treats 0 the same way.
    const bool bulgesRight = CrossProduct(bottom, top, m_points[2]) > 0;
    const IdealArc ideal = MakeIdealArc(bottom, top.y, t, bulgesRight);
    // This test must precede the rounding, whose value() calls rely on finite numbers.
    if (!std::isfinite(ideal.radius) || !std::isfinite(ideal.centreX) || !std::isfinite(ideal.centreY)) {
        return std::nullopt; // an angle of 0 (possible from a file) spans no arc
    }
    POINT centre{RoundToInt(ideal.centreX).value(), RoundToInt(ideal.centreY).value()};
    const int reach = RoundToInt(ideal.radius).value();
    // The box is built around the rounded centre. With a centre x of 100 and a radius of 49.6, the
    // left side is 50.4 rounded to 50, and the right side is 100 plus the rounded reach of 50, so
    // 150.
    POINT topLeft{RoundToInt(centre.x - ideal.radius).value(), RoundToInt(centre.y - ideal.radius).value()};
    POINT bottomRight{AddClamped(centre.x, reach), AddClamped(centre.y, reach)};
    image.ImageToScreen(topLeft);
    image.ImageToScreen(bottomRight);
    image.ImageToScreen(centre);
    const RECT box{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    const RECT normalised{std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
                          std::max(box.top, box.bottom)};

    // The side is decided again on the screen, where a mirrored view turns it.
    const auto [screenBottom, screenTop] = BottomAndTop(screen[0], screen[1]);
    // Only the start depends on the side; the sweep is the full ideal angle in both cases.
    const double start = IdealArcStart(t, CrossProduct(screenBottom, screenTop, screen[2]) >= 1);
    DrawDashedArc(canvas, pen, normalised.ToRectF(), start, t);
    return box;
}

void CAnnotationChiroCSpineAnalysis::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>&) { ExcludeDrawnBox(region, m_drawnBox); });
}

int CAnnotationChiroCSpineAnalysis::ToXML(xmlcc::ElementPtr& element)
{
    // FromXML reads the same two values back, so a value added here needs its counterpart there.
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& parent) {
        WriteRadius(parent);
        m_idealAngle.Write(parent);
    });
}

int CAnnotationChiroCSpineAnalysis::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& parent) {
        ReadRadius(parent);
        m_idealAngle.Read(parent);
    });
}

} // namespace mervok::tarn::annotation
