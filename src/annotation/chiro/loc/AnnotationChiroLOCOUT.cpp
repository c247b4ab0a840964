/*
 * Finds the LOC tool among the image's annotations and prints its rounded angles with their LOC
 * value. Draw does the search anew each time, copies the angles into the members, and passes them
 * to ComposeText, which chooses between the one-angle and two-angle forms. The box of the drawn
 * text is kept in m_textBox, which hit testing and the update region then use, so both reflect the
 * last drawing.
 */
#include "annotation/chiro/loc/AnnotationChiroLOCOUT.h"

#include "annotation/chiro/common/ReportBox.h"
#include "annotation/chiro/loc/AnnotationChiroLOCBasic.h"
#include "annotation/chiro/loc/AnnotationChiroLOCSCurve.h"
#include "annotation/chiro/loc/LocWedge.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/UpdateRegions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kTooManyText = "Too many LOC measurements in study!!!";
constexpr const char* kOutOfRangeText = "Cervical measurement falls outside of expected range!!!";

} // namespace

std::string CAnnotationChiroLOCOUT::ComposeText(double value1, std::optional<double> value2)
{
    // Halves round upwards, also below zero: 12.5 becomes 13 and -12.5 becomes -12. LocValue gets
    // the signed number, while the text shows it without its sign.
    const double r1 = std::floor(value1 + 0.5);
    const std::optional<int> loc1 = LocValue(r1);
    if (!value2) {
        return loc1 ? FormatText("C2/C7:  %.2f\xC2\xB0\nLOC:  %d", std::fabs(r1), *loc1) : kOutOfRangeText;
    }
    const double r2 = std::floor(*value2 + 0.5);
    const std::optional<int> loc2 = LocValue(r2);
    // One angle without a LOC value is enough to replace the whole text; no partial sum is shown.
    if (!loc1 || !loc2) {
        return kOutOfRangeText;
    }
    // The two escapes are the UTF-8 degree sign. The newline after them also ends the second
    // escape, which would otherwise take the C of C7 as a further hex digit.
    return FormatText("C2:  %.2f\xC2\xB0\nC7:  %.2f\nLOC:  %d", std::fabs(r1), std::fabs(r2), *loc1 + *loc2);
}

void CAnnotationChiroLOCOUT::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    m_value1 = m_value2 = 0.0;
    m_valid1 = m_valid2 = false;
    // Emptied before the drawing starts, so every early exit, including the one for too many
    // tools, leaves no box from an earlier text.
    SetRectEmpty(m_textBox.current);
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        if (screen.empty()) {
            return;
        }
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const POINT anchor = screen[0];
        const AnnotationList annotations = image.GetAnnotations();
        int sources = 0;
        for (const auto& [type, annotation] : annotations) {
            if (!annotation || annotation.get() == this) {
                continue;
            }
            const bool basic = IsOfTypeOrAlias(*annotation, CAnnotationChiroLOCBasic::kTypeName);
            const bool sCurve = !basic && IsOfTypeOrAlias(*annotation, CAnnotationChiroLOCSCurve::kTypeName);
            if (!basic && !sCurve) {
                continue;
            }
            // Counted before the tool is measured, so a second tool triggers the message even if
            // its points are incomplete.
            if (++sources > 1) {
                DrawLabel(canvas, style, kTooManyText, ToPointF(anchor));
                return;
            }
            // A tool read from the XML may not have been drawn yet in this pass (the report can come first):
            // its angles are measured here from its points rather than taken as never measured.
            if (basic) {
                auto* tool = dynamic_cast<CAnnotationChiroLOCBasic*>(annotation.get());
                if (tool && !tool->IsComputed()) {
                    // This does nothing for a tool short of points; its result then stays invalid
                    // and no text is drawn.
                    tool->ComputeAngle(image);
                }
                const AnnotationResult result = annotation->GetResult();
                m_value1 = result.value;
                m_valid1 = result.valid;
                continue;
            }
            auto* tool = dynamic_cast<CAnnotationChiroLOCSCurve*>(annotation.get());
            if (tool && !tool->IsComputed()) {
                tool->ComputeAngles(image);
            }
            const CVector3 angles = annotation->GetDirection();
            m_value1 = angles.x;
            m_value2 = angles.y;
            // Both angles share one flag, as the S-curve is computed only when both wedges are. An
            // annotation that matches by type but is not of this class is taken as valid.
            m_valid1 = m_valid2 = !tool || tool->IsComputed();
        }
        if (!m_valid1) {
            return;
        }
        // Only an S-curve sets m_valid2, so a basic tool passes no second value and gets the C2/C7
        // form.
        const std::string text = ComposeText(m_value1, m_valid2 ? std::optional(m_value2) : std::nullopt);
        m_textBox.current = DrawBoxedText(canvas, style, text, anchor);
    });
}

void CAnnotationChiroLOCOUT::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    ExcludeDrawnBox(region, m_textBox.current);
}

int CAnnotationChiroLOCOUT::HitTest(CTarnImage& image, POINT screenPoint)
{
    return ReportBoxHitTest(*this, image, screenPoint, m_textBox.current, ReportBoxHitOrder::BodyFirst);
}

bool CAnnotationChiroLOCOUT::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PlaceReportBox(*this, image, screenPoint);
}

bool CAnnotationChiroLOCOUT::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    return DragReportBoxBody(*this, image, screenPoint);
}

} // namespace mervok::tarn::annotation
