/*
 * Measures the angle between two lines of the horizontal film, prints it and publishes it with a
 * sign taken from the printed side letter. The measuring happens while the box is drawn, so a
 * changed line reaches the published value only at the next drawing. Saving writes that stored
 * value and loading restores it, which gives the frontal report a preY before this box is drawn
 * again.
 */
#include "annotation/chiro/ao/AnnotationChiroAOOUT_V.h"

#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/ao/AnnotationChiroAOVAL.h"
#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/geometry/Angle.h"

#include <cmath>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kTitle = "\n\tAdvO Horizontal\t\n";

} // namespace

// Walks the list once and keeps the direction last taken for each kind of line.
std::optional<double> HorizontalFilmAngle(CTarnImage& image, const CTarnAnnotation& box)
{
    std::optional<CVector3> val, vsl;
    for (const auto& [key, annotation] : image.GetAnnotations()) {
        if (!annotation || annotation.get() == &box) {
            continue;
        }
        if (IsReportSourceOf(*annotation, CAnnotationChiroAOVAL::kTypeName)) {
            TakeSourceDirection(val, *annotation);
        } else if (IsReportSourceOf(*annotation, CAnnotationChiroAO_VSL::kTypeName)) {
            TakeSourceDirection(vsl, *annotation);
        }
    }
    if (!val || !vsl) {
        return std::nullopt;
    }
    // The VSL line against the perpendicular of the VAL line: a VSL angle of 95 and a VAL
    // deviation of 3 give 95 - 93 = 2.
    return WrapDegrees(TAngle(*vsl).GetAngle() - (TAngle(*val).GetDeviation() + 90.0));
}

CAnnotationChiroAOOUT_V::CAnnotationChiroAOOUT_V() : CChiroReportBox(kTypeName, DisplaySettings().vertexReportFlip) {}

void CAnnotationChiroAOOUT_V::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawFrame(image, canvas, [&](const std::vector<POINT>& screen) {
        const ReportStart start = StartReport(image, screen, m_flip, kTitle);
        std::string text = start.header;
        if (const std::optional<double> angle = HorizontalFilmAngle(image, *this)) {
            const double p = *angle;
            // An angle of exactly 0 takes side[0].
            const char* side = start.letters.side[p > 0.0 ? 1 : 0];
            // The sign follows the letter and not p: 2.5 degrees shown with an L is published as
            // -2.5, with any other letter as 2.5. A flip that swaps the letters therefore swaps
            // the published sign as well.
            m_published = {std::fabs(p) * (side[0] == 'L' ? -1.0 : 1.0), true};
            text += FormatText("preY\t: %.2f\xC2\xB0 %s (%.2f\xC2\xB0)\n", std::fabs(p), side, m_published.value);
        }
        return text;
    });
}

void CAnnotationChiroAOOUT_V::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

int CAnnotationChiroAOOUT_V::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& e) {
        AddFlipXml(e, m_flip);
        if (m_published.valid) {
            AddXmlValueChild(e, "PreY", FormatText("%f", m_published.value));
        }
    });
}

int CAnnotationChiroAOOUT_V::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        ReadFlipXml(e, m_flip);
        if (const std::optional<double> value = XmlMeasurementChild(e, "PreY", kDegreesRange)) {
            // Stands until a drawing finds both lines and measures anew.
            m_published = {*value, true};
        }
    });
}

} // namespace mervok::tarn::annotation
