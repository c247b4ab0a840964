/*
 * Shows and publishes the single reading A of the axial film. Each drawing gathers A anew and
 * prints it, and GetResult hands out the same member. Other reports therefore see the value of the
 * last gathering, dialog or XML read, not one computed on request.
 */
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_A.h"

#include "annotation/chiro/ao/AnnotationChiroAOCircles.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/dialogs/AnnotationUi.h"

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kTitle = "\tEPIC - Axial\t\n";

} // namespace

CAnnotationChiroEPICOUT_A::CAnnotationChiroEPICOUT_A() : CChiroPlainReportBox(kTypeName) {}

void CAnnotationChiroEPICOUT_A::GatherInputs(CTarnImage& image)
{
    // Drops a gathered A so that it follows its circle tool, and disappears with it. The test at
    // the head of the loop ends the search at the first match, or at once if a typed A is still
    // valid.
    m_a.ResetUnlessUserDefined();
    for (const auto& [key, annotation] : image.GetAnnotations()) {
        if (m_a.value.valid) {
            return;
        }
        if (annotation && annotation.get() != this && IsReportSourceOf(*annotation, CAnnotationChiroAOA_A::kTypeName)) {
            m_a.value = {annotation->GetValue(image), true};
        }
    }
}

bool CAnnotationChiroEPICOUT_A::OnLButtonDblClk(CTarnImage&, POINT)
{
    CChiroEPICOUT_ADlg dialog;
    const DialogOptionalNumber shown = m_a.ForDialog();
    dialog.value = shown.value;
    dialog.set = shown.set;
    if (AnnotationUi().DoModal(dialog) != DialogResult::Ok) {
        return false;
    }
    TakeDialogNumber(m_a, {dialog.value, dialog.set});
    return true;
}

void CAnnotationChiroEPICOUT_A::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawFrame(image, canvas, [&](const std::vector<POINT>& screen) {
        m_reportText = UnsidedReportHeader(screen, kTitle);
        // Must come before the test below, which would otherwise print the A of the previous
        // drawing. Without a value the box shows its header alone.
        GatherInputs(image);
        if (m_a.value.valid) {
            m_reportText += FormatText("A:   %.2lf", m_a.value.value);
        }
        return m_reportText;
    });
}

void CAnnotationChiroEPICOUT_A::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

int CAnnotationChiroEPICOUT_A::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& e) {
        AddInputXml(e, "A", m_a);
        AddUserDefinedXml(e, "isAUserDefined", m_a.userDefined);
    });
}

int CAnnotationChiroEPICOUT_A::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        ReadInputXml(e, "A", kInchesRange, m_a);
        // The flag has to come back with the value: without it, the next gathering would reset a
        // typed A.
        ReadUserDefinedXml(e, "isAUserDefined", m_a.userDefined);
    });
}

} // namespace mervok::tarn::annotation
