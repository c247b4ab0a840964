/*
 * Composes the text of the horizontal film's report box and publishes its angle in the same pass.
 * The lambda given to DrawFrame starts from the header, looks up the frontal report, then measures
 * the angle, whose sign picks the side letters and, through them, the sign of m_published. The
 * frontal result affects just the wording of the HAC line, not the published value. The XML
 * methods add the flip to the base form.
 */
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_V.h"

#include "annotation/chiro/ao/AnnotationChiroAOOUT_V.h"
#include "annotation/chiro/epic/AnnotationChiroEPICOUT.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"

#include <cmath>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kTitle = "\n\tEPIC - Horizontal\t\n";
constexpr const char* kTooManyFrontalBoxes = "Too Many Frontal Calcs found in study !!!\n";

} // namespace

CAnnotationChiroEPICOUT_V::CAnnotationChiroEPICOUT_V() : CChiroReportBox(kTypeName, DisplaySettings().vertexReportFlip)
{}

void CAnnotationChiroEPICOUT_V::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawFrame(image, canvas, [&](const std::vector<POINT>& screen) {
        const ReportStart start = StartReport(image, screen, m_flip, kTitle);
        const auto& side = start.letters.side;
        const auto& pa = start.letters.pa;
        std::string text = start.header;

        std::optional<AnnotationResult> frontal;
        const std::vector<AnnotationPtr> frontalBoxes = image.FindAnnotations(CAnnotationChiroEPICOUT::kTypeName);
        if (frontalBoxes.size() > 1) {
            // With several frontal boxes none is chosen: frontal stays empty, so the HAC line
            // falls back to its two-sided form.
            text += kTooManyFrontalBoxes;
        } else if (frontalBoxes.size() == 1 && frontalBoxes[0]) {
            frontal = frontalBoxes[0]->GetResult();
        }

        const std::optional<double> hac = HorizontalFilmAngle(image, *this);
        if (!hac) {
            return text;
        }
        // The published sign follows the side letter, not the raw angle. With side[0] "L" and
        // side[1] "R", -2.5 gives index 0 and publishes -2.5; with the letters swapped the same
        // angle publishes +2.5. An angle of 0 takes index 0.
        const std::size_t sH = *hac > 0.0 ? 1 : 0;
        m_published = {std::fabs(*hac) * (side[sH][0] == 'L' ? -1.0 : 1.0), true};
        if (frontal && frontal->valid) {
            // The side the frontal report found for the corrected atlas angle.
            const std::size_t f = start.letters.SignIndex(frontal->value > 0.0 ? 1.0 : -1.0);
            // pa[1] is used when both reports pick the same index, pa[0] when they differ. A
            // frontal value of 0 was counted as negative above.
            text += FormatText("HAC\t:%s%s %+.2f\xC2\xB0\n", side[f], pa[f == sH ? 1 : 0], m_published.value);
        } else {
            // Without a frontal side both readings are given: -2.5 with side[0] "L" and side[1]
            // "R" prints "LA/RP -2.50" and the degree sign.
            text += FormatText("HAC\t:%s%s/%s%s %+.2f\xC2\xB0\n", side[sH], "A", side[1 - sH], "P", m_published.value);
        }
        return text;
    });
}

void CAnnotationChiroEPICOUT_V::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

int CAnnotationChiroEPICOUT_V::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& e) { AddFlipXml(e, m_flip); });
}

int CAnnotationChiroEPICOUT_V::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) { ReadFlipXml(e, m_flip); });
}

} // namespace mervok::tarn::annotation
