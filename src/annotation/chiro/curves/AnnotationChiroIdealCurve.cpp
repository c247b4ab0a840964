#include "annotation/chiro/curves/AnnotationChiroIdealCurve.h"

#include "annotation/chiro/curves/CurveArcs.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "annotation/geometry/Matrix3.h"
#include "common/TarnException.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mervok::tarn::annotation {

namespace {

constexpr double kRadiusStep = 2.0;
constexpr double kSmallestRadius = 1.0;
constexpr double kRadiusBelowSmallest = 2.0;
constexpr double kLabelBelowCentre = 20.0;

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The end of the arc at the angle: the centre plus the radius turned by it, each component rounded; none
// when the angle or the radius names no pixel.
std::optional<POINT> ArcEnd(POINT centre, double radius, double degrees)
{
    const CVector3 v = CMatrix3::Rotation(Radians(degrees)).TransformVector(radius, 0.0, 0.0);
    const std::optional<int> dx = RoundToInt(v.x), dy = RoundToInt(v.y);
    return PointOf(dx ? std::optional(AddClamped(centre.x, *dx)) : std::nullopt,
                   dy ? std::optional(AddClamped(centre.y, *dy)) : std::nullopt);
}

// The counter-clockwise screen angle (degrees) of the vector from the end to the centre; none when they
// coincide.
std::optional<double> ScreenAngleOf(POINT centre, POINT end)
{
    const CVector3 v = VectorBetween(centre, end);
    const double length = v.Length();
    if (!(length > 0.0)) {
        return std::nullopt;
    }
    const double degrees = ClampedAcos(v.x / length) * 180.0 / std::numbers::pi;
    return v.y <= 0.0 ? degrees : 360.0 - degrees;
}

// The number an ideal-curve value begins with; the texts are those of the standard string-to-double
// conversion, so the log reads as it always has.
double ReadLeadingNumber(const std::string& text)
{
    if (const std::optional<double> value = ParseXmlNumber(text)) {
        return *value;
    }
    const std::optional<ScannedNumber> scanned = ScanDecimalNumber(text);
    throw Exception(scanned && !std::isfinite(scanned->value) ? "stod argument out of range" : "invalid stod argument");
}

// A value with no number to begin with fails the read; one no curve can have (a theta of 1e300) is not set,
// so the value stays.
void ReadNumberChild(const xmlcc::Element& element, const std::string& name, double& value,
                     const std::optional<MeasurementRange>& range = std::nullopt)
{
    if (const std::optional<std::string> text = XmlValueChild(element, name)) {
        const double read = ReadLeadingNumber(*text);
        if (!range) {
            value = read;
        } else if (const std::optional<double> measured = ReadMeasurement(name, *text, *range)) {
            value = *measured;
        }
    }
}

} // namespace

bool CAnnotationChiroIdealCurve::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    PlaceSingleClick(*this, image, screenPoint);
    return true;
}

bool CAnnotationChiroIdealCurve::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    // A key changes the arc the user sees: an unknown radius is first given the standard one, rather than
    // the key turning the marker of an unknown radius into a tiny fixed radius.
    const auto knownRadius = [this]() { return m_radius == kUnknownRadius ? kStandardRadius : m_radius; };
    switch (key) {
    case kCurveKeyPlus:
        m_radius = knownRadius() + kRadiusStep;
        return true;
    case kCurveKeyMinus:
        m_radius = knownRadius() - kRadiusStep;
        if (m_radius < kSmallestRadius) {
            m_radius = kRadiusBelowSmallest;
        }
        return true;
    case kCurveKeyLeftBracket:
        m_theta = StepIdealAngle(m_theta, -1.0);
        return true;
    case kCurveKeyRightBracket:
        m_theta = StepIdealAngle(m_theta, 1.0);
        return true;
    case kCurveKeyComma:
        m_phi -= 1.0;
        return true;
    case kCurveKeyPeriod:
        m_phi += 1.0;
        return true;
    case kCurveKeyF:
        m_flipped = !m_flipped;
        return true;
    default:
        return false;
    }
}

void CAnnotationChiroIdealCurve::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    // Without its centre (possible from a file) there is nothing to place the arc at.
    if (m_points.empty()) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const graphics::PointF centre = ToPointF(screen[0]);
        DrawCrossMark(canvas, style.pen, centre, 2.0 * style.penWidth);
        DrawLabel(canvas, style, FormatText("%.0f\xC2\xB0", m_theta), {centre.x, centre.y + kLabelBelowCentre});
        if (m_points.size() == 1) {
            DrawArc(image, canvas, style.pen, screen[0]);
        }
    });
}

void CAnnotationChiroIdealCurve::DrawArc(CTarnImage& image, graphics::Canvas& canvas, const graphics::Pen& pen,
                                         POINT screenCentre)
{
    const double sx = ReadToolSpacing(image).x;
    if (m_radius == kUnknownRadius) {
        m_radius = kStandardRadius;
    }
    const double rp = m_radius / sx;
    const double turn = m_flipped ? m_phi + 180.0 : m_phi;
    const POINT centre = m_points[0];
    std::optional<POINT> endA = ArcEnd(centre, m_radius, turn + m_theta / 2.0);
    std::optional<POINT> endB = ArcEnd(centre, m_radius, turn - m_theta / 2.0);
    const std::optional<int> roundedReach = RoundToInt(rp);
    if (!endA || !endB || !roundedReach) {
        return; // a radius or turn from a file so large that the arc has no pixel
    }
    POINT a = *endA, b = *endB;
    const int reach = *roundedReach;
    POINT topLeft{AddClamped(centre.x, -std::int64_t(reach)), AddClamped(centre.y, -std::int64_t(reach))};
    POINT bottomRight{AddClamped(centre.x, reach), AddClamped(centre.y, reach)};
    image.ImageToScreen(topLeft);
    image.ImageToScreen(bottomRight);
    image.ImageToScreen(a);
    image.ImageToScreen(b);
    const RECT box{std::min(topLeft.x, bottomRight.x), std::min(topLeft.y, bottomRight.y),
                   std::max(topLeft.x, bottomRight.x), std::max(topLeft.y, bottomRight.y)};

    const std::optional<double> angleA = ScreenAngleOf(screenCentre, a), angleB = ScreenAngleOf(screenCentre, b);
    if (angleA && angleB) {
        const double start = CrossProduct(screenCentre, a, b) < 1 ? *angleA : *angleB;
        canvas.DrawArc(pen, box.ToRectF(), start, m_theta);
    }
    m_arcBox = box;
}

void CAnnotationChiroIdealCurve::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>&) { ExcludeDrawnBox(region, m_arcBox); });
}

int CAnnotationChiroIdealCurve::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& parent) {
        AddXmlValueChild(parent, "theta", FormatText("%.2lf", m_theta));
        AddXmlValueChild(parent, "phi", FormatText("%.2lf", m_phi), "Unable to create new xml attribute: \"phi\"");
        AddXmlValueChild(parent, "radius", FormatText("%.2lf", m_radius),
                         "Unable to create new xml attribute: \"radius\"");
        AddXmlValueChild(parent, "flipped", m_flipped ? "true" : "false",
                         "Unable to create new xml attribute: \"flipped\"");
    });
}

int CAnnotationChiroIdealCurve::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& parent) {
        ReadNumberChild(parent, "theta", m_theta, kDegreesRange);
        // Phi only turns the arc: any finite turn is one the keys can reach.
        ReadNumberChild(parent, "phi", m_phi);
        ReadNumberChild(parent, "radius", m_radius, kMillimetresRange);
        if (const std::optional<std::string> flipped = XmlValueChild(parent, "flipped")) {
            m_flipped = *flipped == "true";
        }
    });
}

} // namespace mervok::tarn::annotation
