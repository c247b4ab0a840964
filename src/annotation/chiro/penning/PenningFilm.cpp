#include "annotation/chiro/penning/PenningFilm.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/MeasurementRanges.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

#include <cmath>
#include <limits>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

constexpr double kNotMeasured = std::numeric_limits<double>::quiet_NaN();
constexpr double kLabelGap = 20.0;

const char* FilmTypeName(int type)
{
    switch (type) {
    case CPenningFilm::kFlexion:
        return "flexion";
    case CPenningFilm::kExtension:
        return "extension";
    default:
        return "neutral";
    }
}

// One array of values as an element with a "count" attribute and a child per value. A value that could
// not be measured is written without its attribute, so it reads back as not measured.
void WriteValues(const xmlcc::ElementPtr& parent, const char* name, const char* childName,
                 const std::vector<double>& values)
{
    const xmlcc::ElementPtr element =
        AddXmlChild(parent, name, std::string("Unable to create new xml attribute: \"") + name + "\"");
    element->AddAttribute("count", FormatText("%d", static_cast<int>(values.size())));
    for (double v : values) {
        if (std::isfinite(v)) {
            AddXmlValueChild(element, childName, FormatText("%f", v), "unable to create new XML node:xPoint");
        } else {
            AddXmlChild(element, childName, "unable to create new XML node:xPoint");
        }
    }
}

void WriteOrientations(const xmlcc::ElementPtr& parent, const std::vector<CVector3>& orientations)
{
    const xmlcc::ElementPtr element =
        AddXmlChild(parent, "orientations", "Unable to create new xml attribute: \"orientations\"");
    element->AddAttribute("count", FormatText("%d", static_cast<int>(orientations.size())));
    for (const CVector3& o : orientations) {
        const xmlcc::ElementPtr child = AddXmlChild(element, "orientation", "unable to create new XML node:xPoint");
        child->AddAttribute("x", FormatText("%f", o.x));
        child->AddAttribute("y", FormatText("%f", o.y));
    }
}

// The element and whether its "count" attribute allows the values to be read: none when either is missing
// (the values stay), an exception when the count does not begin with an integer of the int range. The rest
// of the count ("8x") is not looked at: the count only says that values follow.
xmlcc::ElementPtr CountedElement(const xmlcc::Element& parent, const char* name)
{
    const xmlcc::ElementPtr element = parent.FindChild(name);
    if (!element) {
        return {};
    }
    const xmlcc::AttributePtr count = element->FindAttribute("count");
    if (!count) {
        return {};
    }
    if (!ParseLeadingInt(count->GetValue())) {
        throw Exception(std::string("bad count of \"") + name + "\": \"" + count->GetValue() + "\"");
    }
    return element;
}

// A text without a number fails the read; a number no film can have (beyond the kind's range, an overflow
// included) is not measured, with one WARNING.
double ReadNumber(const xmlcc::AttributePtr& attribute, const char* element, const MeasurementRange& range)
{
    const std::string& text = attribute->GetValue();
    // NaN stands for a text without a number here: no measurement reads as NaN.
    const std::optional<double> v = ReadMeasurement(element, text, range, kNotMeasured);
    if (v && std::isnan(*v)) {
        throw Exception(std::string("bad number in \"") + element + "\": \"" + text + "\"");
    }
    return v.value_or(kNotMeasured);
}

// The children in document order into the array, as many as it holds. A child without its value takes its
// place as not measured.
void ReadValues(const xmlcc::Element& parent, const char* name, const char* childName, const MeasurementRange& range,
                std::vector<double>& values)
{
    const xmlcc::ElementPtr element = CountedElement(parent, name);
    if (!element) {
        return;
    }
    const xmlcc::ElementList children = element->GetChildren(childName);
    for (std::size_t i = 0; i < values.size() && i < children.size(); ++i) {
        const xmlcc::AttributePtr value = children[i]->FindAttribute("value");
        values[i] = value ? ReadNumber(value, childName, range) : kNotMeasured;
    }
}

// An orientation without both components is skipped and takes no place; one with a component no unit vector
// can have is a level without direction.
void ReadOrientations(const xmlcc::Element& parent, std::vector<CVector3>& orientations)
{
    const xmlcc::ElementPtr element = CountedElement(parent, "orientations");
    if (!element) {
        return;
    }
    std::size_t i = 0;
    for (const xmlcc::ElementPtr& child : element->GetChildren("orientation")) {
        if (i == orientations.size()) {
            break;
        }
        const xmlcc::AttributePtr x = child->FindAttribute("x");
        const xmlcc::AttributePtr y = child->FindAttribute("y");
        if (x && y) {
            const CVector3 o(ReadNumber(x, "orientation", kRatioRange), ReadNumber(y, "orientation", kRatioRange), 0.0);
            orientations[i++] = std::isnan(o.x) || std::isnan(o.y) ? CVector3() : o;
        }
    }
}

} // namespace

double SignedAngle(double size, bool positive)
{
    return positive || size == 0.0 ? size : -size;
}

CVector3 PenningOrientation(double x, double y)
{
    const double length = std::hypot(x, y);
    return length == 0.0 ? CVector3(x, y, 0.0) : CVector3(x / length, y / length, 0.0);
}

CPenningFilm::CPenningFilm(std::string typeName, std::size_t pointCount, std::size_t levels, std::size_t translations)
    : CTarnAnnotation(std::move(typeName)),
      m_pointCount(pointCount),
      m_angles(levels, 0.0),
      m_orientations(levels),
      m_interAngles(levels - 1, 0.0),
      m_translations(translations, 0.0),
      m_depths(levels, 0.0)
{}

double CPenningFilm::InterAngle(std::size_t i) const
{
    const CVector3& a = m_orientations[i];
    const CVector3& b = m_orientations[i + 1];
    if (a.Length() == 0.0 || b.Length() == 0.0) {
        return kNotMeasured;
    }
    return SignedAngle(AngleBetweenVectors(a, b), CrossProductD({0.0, 0.0}, {a.x, a.y}, {b.x, b.y}) > 0.0);
}

bool CPenningFilm::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (m_points.size() > m_pointCount) {
        return false;
    }
    if (!PlaceChainedClick(*this, image, screenPoint, m_pointCount)) {
        return false;
    }
    // The last click leaves the film being dragged, as a figure just placed.
    SetState(kStateDragging);
    return true;
}

bool CPenningFilm::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnMouseMove(image, screenPoint);
    }
    if (m_points.size() <= m_pointCount) {
        FollowPointerWhileCreating(*this, image, screenPoint);
    }
    return true;
}

bool CPenningFilm::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    switch (key) {
    case kKeyDisplay:
        m_showConstruction = !m_showConstruction;
        return true;
    case kKeyExtension:
        m_filmType = kExtension;
        return true;
    case kKeyFlexion:
        m_filmType = kFlexion;
        return true;
    case kKeyNeutral:
        m_filmType = kNeutral;
        return true;
    default:
        return false;
    }
}

void CPenningFilm::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

std::vector<double> CPenningFilm::GetResults() const
{
    std::vector<double> r;
    r.reserve(1 + m_angles.size() + 2 * m_orientations.size() + m_interAngles.size() + m_translations.size() +
              m_depths.size());
    r.push_back(m_filmType == kFlexion ? 1.0 : m_filmType == kExtension ? -1.0 : 0.0);
    r.insert(r.end(), m_angles.begin(), m_angles.end());
    for (const CVector3& o : m_orientations) {
        r.push_back(o.x);
        r.push_back(o.y);
    }
    r.insert(r.end(), m_interAngles.begin(), m_interAngles.end());
    r.insert(r.end(), m_translations.begin(), m_translations.end());
    r.insert(r.end(), m_depths.begin(), m_depths.end());
    return r;
}

void CPenningFilm::DrawFilmLabel(graphics::Canvas& canvas, const DrawingStyle& style,
                                 const std::vector<POINT>& screen) const
{
    const char* text = m_filmType == kFlexion ? "F" : m_filmType == kExtension ? "E" : "N";
    const POINT p0 = screen[0], p1 = screen[1];
    const graphics::PointF at = p0.x < p1.x ? graphics::PointF{p1.x + kLabelGap, double(p1.y)}
                                            : graphics::PointF{p0.x + kLabelGap, p0.y - kLabelGap};
    DrawLabel(canvas, style, text, at);
}

int CPenningFilm::ToXML(xmlcc::ElementPtr& element)
{
    try {
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        if (CTarnAnnotation::ToXML(element) == 0) {
            throw Exception("unable to convert annotation to XML");
        }
        AddXmlValueChild(element, "film_type", FilmTypeName(m_filmType));
        WriteValues(element, "angles", "theta", m_angles);
        WriteOrientations(element, m_orientations);
        WriteValues(element, "inter_angles", "theta", m_interAngles);
        WriteValues(element, "translations", "dist", m_translations);
        WriteValues(element, "vertebral_depths", "depth", m_depths);
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CPenningFilm::FromXML(xmlcc::ElementPtr element)
{
    try {
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        if (const std::optional<std::string> type = XmlValueChild(*element, "film_type")) {
            m_filmType = *type == "flexion" ? kFlexion : *type == "extension" ? kExtension : kNeutral;
        }
        ReadValues(*element, "angles", "theta", kDegreesRange, m_angles);
        ReadOrientations(*element, m_orientations);
        ReadValues(*element, "inter_angles", "theta", kDegreesRange, m_interAngles);
        // Millimetres, or pixels on an image without a spacing.
        ReadValues(*element, "translations", "dist", kPixelsRange, m_translations);
        ReadValues(*element, "vertebral_depths", "depth", kPixelsRange, m_depths);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
    return CTarnAnnotation::FromXML(element);
}

} // namespace mervok::tarn::annotation
