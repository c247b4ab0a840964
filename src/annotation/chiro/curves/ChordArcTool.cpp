/*
 * Places, measures and draws an arc of a set radius over a chord, leaving the look of the arc to
 * the derived class. Draw calls MeasureArc, which works in the source frame and hands back a
 * screen arc, then passes it to DrawMeasuredArc or shows the impossible label. The radius in
 * millimetres is shared by drawing, keys and XML, and the first drawing or key step that needs an
 * unknown one fills it in.
 */
#include "annotation/chiro/curves/ChordArcTool.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kChordEnds = 2;
constexpr std::size_t kCompletePoints = 3;
constexpr double kRadiusStep = 5.0;
// The radius a "radius" child without a value stands for.
constexpr double kRadiusWithoutValue = 170.0;

} // namespace

bool CChordArcTool::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    // A single point (only possible from a file) has no chord end to fix: the click changes nothing.
    if (m_points.size() == 1) {
        return true;
    }
    return PlaceChainedClick(*this, image, screenPoint, kCompletePoints);
}

bool CChordArcTool::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    // With fewer than two points there is no chord yet, so the move goes to the base class.
    if (m_state == kStateCreating && m_points.size() >= kChordEnds) {
        return FollowPointerWhileCreating(*this, image, screenPoint, kCompletePoints - 1);
    }
    return CTarnAnnotation::OnMouseMove(image, screenPoint);
}

void CChordArcTool::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

void CChordArcTool::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        if (screen.size() < kCompletePoints) {
            return;
        }
        if (const std::optional<ScreenArc> arc = MeasureArc(image)) {
            DrawMeasuredArc(image, canvas, style, screen, *arc);
            return;
        }
        DrawLabel(canvas, style, ImpossibleArcText(image), LabelAnchor(screen));
        ForgetDrawnArc();
    });
}

bool CChordArcTool::DeriveRadius(CTarnImage& image)
{
    if (m_radius != kUnknownRadius) {
        return true;
    }
    // A copy, because the conversion changes the points in place and m_points must stay in image
    // coordinates.
    std::vector<POINT> source = m_points;
    if (source.size() < kChordEnds || !image.ImageToSourcePoints(source)) {
        return false;
    }
    // A chord of 200 pixels at a spacing of 0.5 gives about 95.7 mm.
    m_radius = RadiusFor63DegreeArc(Distance(source[0], source[1]), ReadToolSpacing(image).x);
    return true;
}

std::optional<CChordArcTool::ScreenArc> CChordArcTool::MeasureArc(CTarnImage& image)
{
    std::vector<POINT> source = m_points;
    // DeriveRadius comes last, so it runs only when there are enough points and they convert.
    if (source.size() < kCompletePoints || !image.ImageToSourcePoints(source) || !DeriveRadius(image)) {
        return std::nullopt;
    }
    const double sx = ReadToolSpacing(image).x;
    // The radius is turned into source pixels: 100 mm at 0.5 is 200 pixels, which can span a chord
    // shorter than 400.
    const std::optional<POINT> centre = ChordArcCentre(source[0], source[1], source[2], m_radius / sx);
    if (!centre) {
        return std::nullopt;
    }
    ScreenArc arc{*centre, m_radius / ReadScreenSpacing(image).x, {}};
    // A zero screen spacing would make the radius infinite, and such an arc is not drawn.
    if (!std::isfinite(arc.radius)) {
        return std::nullopt;
    }
    // Only the copy in arc moves to the screen; the angles below still need the centre in the
    // source frame, like the chord ends.
    ViewImageToScreen(image, arc.centre);
    const auto endAngle = [&](POINT end) { return ArcEndAngle(VectorBetween(end, *centre).Normalized()); };
    arc.span = ShorterArc(endAngle(source[0]), endAngle(source[1]));
    return arc;
}

bool CChordArcTool::StepRadiusByKey(CTarnImage& image, KeyCode key)
{
    // The key is tested first, so that other keys leave an unknown radius alone.
    if ((key != kCurveKeyPlus && key != kCurveKeyMinus) || !DeriveRadius(image)) {
        return false;
    }
    m_radius += key == kCurveKeyPlus ? kRadiusStep : -kRadiusStep;
    return true;
}

graphics::PointF CChordArcTool::LabelAnchor(const std::vector<POINT>& screen) const
{
    // While the third point follows the pointer the label stays at the second chord end. Callers
    // must pass at least two points.
    const bool complete = screen.size() == kCompletePoints && m_state != kStateCreating;
    return ToPointF(screen[complete ? 2 : 1]);
}

std::string CChordArcTool::ImpossibleArcText(CTarnImage& image) const
{
    return FormatText("%.0f%s\nArch Not Possible", m_radius, LengthUnit(ReadToolSpacing(image)));
}

void CChordArcTool::WriteRadius(const xmlcc::ElementPtr& element) const
{
    // Rounded to whole millimetres: a derived 95.7 is saved as 96 and loads as 96.
    AddXmlValueChild(element, "radius", FormatText("%.0f", m_radius));
}

void CChordArcTool::ReadRadius(const xmlcc::Element& element)
{
    m_radius = XmlValueChildNumber(element, "radius", kRadiusWithoutValue, kMillimetresRange).value_or(m_radius);
}

} // namespace mervok::tarn::annotation
