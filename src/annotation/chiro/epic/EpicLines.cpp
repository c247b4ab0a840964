#include "annotation/chiro/epic/EpicLines.h"

#include "annotation/chiro/ao/AOLineBodies.h"
#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/dialogs/AnnotationUi.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;
// The long lines reach this many screen pixels beyond their anchor point: past any screen.
constexpr double kLongLineReach = 10000.0;
// The angle label's top-left stands this many screen pixels below its point.
constexpr double kLabelDrop = 10.0;
constexpr const char* kCodePrompt = "Enter a Facial Feature Code";
constexpr const char* kCodeChild = "facialFeature";

// The line through both screen points, anchored at point 1 and running from there past point 0.
void DrawLineThroughPoints(graphics::Canvas& canvas, const graphics::Pen& pen, const std::vector<POINT>& screen)
{
    CVector3 towardsFirst = VectorBetween(screen[0], screen[1]);
    towardsFirst.Normalize();
    graphics::PointF start, end;
    ExtendAlongVector(towardsFirst, screen[1], kLongLineReach, start, end);
    canvas.DrawLine(pen, start, end);
}

} // namespace

void CAnnotationChiroEPICFAP::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        if (screen.size() >= 2) {
            DrawLineThroughPoints(canvas, style.pen, screen);
        }
    });
}

void CAnnotationChiroEPICFAP::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

double CAnnotationChiroEPICFAP::GetValue(CTarnImage&)
{
    const CVector3 d = GetDirection();
    return std::atan2(d.y, d.x) * kDegreesPerRadian;
}

CVector3 CAnnotationChiroEPICFAP::GetDirection() const
{
    // Read from point 0 to point 1, turned only when that points left: a vertical line points down the image
    // from its first point, where the reference lines read from point 1 to point 0.
    if (m_points.size() < 2) {
        return kZeroVector3;
    }
    return RightwardLineDirection({m_points[1], m_points[0]}).value_or(kZeroVector3);
}

bool CEpicSagittalLine::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key != kKeyAnalysis) {
        return false;
    }
    CTarnInputBox input(kCodePrompt, "");
    if (AnnotationUi().DoModal(input) != DialogResult::Ok) {
        return false;
    }
    if (input.value.empty()) {
        m_facialFeature = kCodeNotSet;
    } else if (const std::optional<int> code = ParseLeadingInt(input.value)) {
        m_facialFeature = *code;
    } else {
        // Text that is no number in the int range leaves the code the user had.
        return false;
    }
    UpdateCodeText();
    return true;
}

void CEpicSagittalLine::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

int CEpicSagittalLine::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(
        *this, element,
        [this](const xmlcc::ElementPtr& parent) {
            AddXmlValueChild(parent, kCodeChild, FormatText("%d", m_facialFeature),
                             std::string("Unable to create new xml node \"") + kCodeChild + "\"");
        },
        "Unable to convert annotation to XML");
}

int CEpicSagittalLine::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [this](const xmlcc::Element& parent) {
        if (const std::optional<std::string> code = XmlValueChild(parent, kCodeChild)) {
            m_facialFeature = ParseInt(*code);
        }
    });
}

AnnotationResult CEpicSagittalLine::GetResult() const
{
    return {m_angle, m_angleValid};
}

AnnotationCode CEpicSagittalLine::GetCode() const
{
    return {m_codeText, m_codeTextValid};
}

void CEpicSagittalLine::UpdateCodeText()
{
    // The sagittal report reads the code up to the at sign and the angle after it.
    m_codeText = "S" + (m_facialFeature == kCodeNotSet ? std::string("#") : FormatText("%d", m_facialFeature)) + "@";
    m_codeTextValid = true;
}

void CEpicSagittalLine::PublishAngle(graphics::Canvas& canvas, const DrawingStyle& style, std::optional<double> degrees,
                                     POINT labelPoint)
{
    m_angle = degrees.value_or(0.0);
    m_angleValid = degrees.has_value();
    UpdateCodeText();
    if (degrees) {
        DrawDegreeLabel(canvas, style, *degrees, {double(labelPoint.x), labelPoint.y + kLabelDrop});
    }
}

void CAnnotationChiroEPICSagittalAtlasLine::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        if (screen.size() < 2) {
            return;
        }
        DrawLineThroughPoints(canvas, style.pen, screen);
        PublishAngle(canvas, style, ElevationDegrees(m_points[0], m_points[1]), screen[1]);
    });
}

void CAnnotationChiroEPICSagittalAxisLine::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        if (screen.size() < 2) {
            return;
        }
        const bool firstIsLeft = screen[0].x <= screen[1].x;
        const std::optional<CVector3> h =
            DirectionOf(VectorBetween(firstIsLeft ? screen[1] : screen[0], firstIsLeft ? screen[0] : screen[1]));
        if (!h) {
            PublishAngle(canvas, style, std::nullopt, screen[0]);
            return;
        }
        graphics::PointF start, end;
        ExtendAlongVector({h->y, -h->x, 0.0}, screen[0], kLongLineReach, start, end);
        canvas.DrawLine(style.pen, start, end);
        canvas.DrawLine(style.pen, ToPointF(screen[0]), ToPointF(screen[1]));
        // The magnitude is the lean from the vertical; the sign tells which end is higher on the screen.
        const double lean = ClampedAsin(h->x) * kDegreesPerRadian;
        PublishAngle(canvas, style, h->y < 0.0 ? -lean : lean, screen[0]);
    });
}

} // namespace mervok::tarn::annotation
