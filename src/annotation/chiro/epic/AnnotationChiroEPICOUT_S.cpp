/*
 * Collects the texts SA, SAx and TP of the sagittal film from the two line tools and the
 * transverse process tool, prints them and offers them to other reports joined by tildes. Drawing
 * and a confirmed dialog both run GatherInputs, which resets the texts the user did not set and
 * looks for their sources again. The side switch m_rightSide sets the sign of the line angles
 * while they are gathered, so a change of side shows up in the texts at the next gathering.
 */
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_S.h"

#include "annotation/chiro/epic/EpicLines.h"
#include "annotation/chiro/epic/EpicSixPointTools.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/dialogs/AnnotationUi.h"

#include <array>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

// A text gathered before, kept when its line has gone.
void KeepGatheredText(EpicTextInput& input, const std::string& kept)
{
    // A text the user set is left alone even when it is empty; only a gathered text that found no
    // source this time gets its former value back.
    if (input.text.empty() && !input.userDefined && !kept.empty()) {
        input.Set(kept);
    }
}

// Texts saved by an earlier writer may have lost the degree sign that ends them; the user's are as typed.
void ReadComposedText(const xmlcc::Element& element, const std::string& name, EpicTextInput& input)
{
    // Reads the user flag, so FromXML must have restored it before this call; otherwise a typed
    // text would be repaired as if it had been composed.
    if (ReadInputXml(element, name, input) && !input.userDefined) {
        input.text = RepairDegreeSign(std::move(input.text));
    }
}

} // namespace

CAnnotationChiroEPICOUT_S::CAnnotationChiroEPICOUT_S() : CChiroPlainReportBox(kTypeName) {}

bool CAnnotationChiroEPICOUT_S::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    ToggleFlipOnKey(m_rightSide, key);
    // The return value is the same whether or not the key changed the side.
    return false;
}

std::string CAnnotationChiroEPICOUT_S::GetResultText() const
{
    // Both tildes are written whatever the inputs hold, because the frontal report finds the three
    // parts by the first and the last tilde.
    return m_sa.Shown() + "~" + m_sax.Shown() + "~" + m_tp.Shown();
}

std::string CAnnotationChiroEPICOUT_S::SagittalLineText(const CTarnAnnotation& line) const
{
    const double angle = line.GetResult().value;
    // 0 - x keeps a level line's 0.00 unsigned on the left side.
    return line.GetCode().text + FormatText("%.2f\xC2\xB0", m_rightSide ? angle : 0.0 - angle);
}

void CAnnotationChiroEPICOUT_S::GatherInputs(CTarnImage& image)
{
    // Copied before the resets below, since KeepGatheredText needs the former texts at the end. TP
    // has no such copy: without a source it stays reset.
    const std::string keptSA = m_sa.text;
    const std::string keptSAx = m_sax.text;
    m_sa.ResetUnlessUserDefined();
    m_sax.ResetUnlessUserDefined();
    m_tp.ResetUnlessUserDefined();
    for (const auto& [key, annotation] : image.GetAnnotations()) {
        if (!annotation || annotation.get() == this) {
            continue;
        }
        const CTarnAnnotation& other = *annotation;
        // A line that measured no angle (it has no direction) is no source.
        const bool measured = other.GetResult().valid;
        // The first measured line of each type wins, because its text makes the input valid and
        // closes the branch for later ones.
        if (!m_sa.valid && measured && IsReportSourceOf(other, CAnnotationChiroEPICSagittalAtlasLine::kTypeName)) {
            m_sa.Set(SagittalLineText(other));
        } else if (!m_sax.valid && measured &&
                   IsReportSourceOf(other, CAnnotationChiroEPICSagittalAxisLine::kTypeName)) {
            m_sax.Set(SagittalLineText(other));
        } else if (!m_tp.valid && IsReportSourceOf(other, CAnnotationChiroEPICTransverseProcess::kTypeName)) {
            // A transverse process without a result leaves TP to a later one.
            const AnnotationCode code = other.GetCode();
            m_tp.text = code.text;
            // The text is taken even when the flag is 0, but the input then stays invalid, so a
            // later transverse process can still replace it.
            m_tp.valid = code.flag != 0;
        }
    }
    KeepGatheredText(m_sa, keptSA);
    KeepGatheredText(m_sax, keptSAx);
}

bool CAnnotationChiroEPICOUT_S::OnLButtonDblClk(CTarnImage& image, POINT)
{
    CChiroEPICOUT_SDlg dialog;
    const std::array<EpicTextInput*, 3> inputs{&m_sa, &m_sax, &m_tp};
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        dialog.texts[k] = inputs[k]->ForDialog();
    }
    if (AnnotationUi().DoModal(dialog) != DialogResult::Ok) {
        return false;
    }
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        TakeDialogText(*inputs[k], dialog.texts[k]);
    }
    // Gathers at once, so that GetResultText already combines the typed texts with the image's own
    // before the box is drawn again.
    GatherInputs(image);
    return true;
}

void CAnnotationChiroEPICOUT_S::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawFrame(image, canvas, [&](const std::vector<POINT>& screen) {
        const std::string title = std::string("\tEPIC - Sagittal (") + (m_rightSide ? "R)" : "L)") + "\t\n";
        m_reportText = UnsidedReportHeader(screen, title);
        GatherInputs(image);
        // All three labels are printed whether or not their inputs have values, unlike the frontal
        // report, which leaves out such rows.
        m_reportText += "SA:   " + m_sa.Shown() + "\nSAx: " + m_sax.Shown() + "\nTP:   " + m_tp.Shown() + "\n";
        return m_reportText;
    });
}

void CAnnotationChiroEPICOUT_S::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

int CAnnotationChiroEPICOUT_S::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(
        *this, element,
        [&](const xmlcc::ElementPtr& e) {
            AddInputXml(e, "SA", m_sa);
            AddUserDefinedXml(e, "isSAUserDefined", m_sa.userDefined);
            AddInputXml(e, "SAx", m_sax);
            AddUserDefinedXml(e, "isSAxUserDefined", m_sax.userDefined);
            AddInputXml(e, "TP", m_tp);
            AddUserDefinedXml(e, "isTPUserDefined", m_tp.userDefined);
            AddXmlValueChild(e, "rightSide", FormatText("%d", m_rightSide ? 1 : 0),
                             "Unable to create new rightSide xml node");
        },
        "Unable to convert annotation to XML");
}

int CAnnotationChiroEPICOUT_S::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        // The flags are read before the texts because ReadComposedText consults them.
        ReadUserDefinedXml(e, "isSAUserDefined", m_sa.userDefined);
        ReadUserDefinedXml(e, "isSAxUserDefined", m_sax.userDefined);
        ReadUserDefinedXml(e, "isTPUserDefined", m_tp.userDefined);
        ReadComposedText(e, "SA", m_sa);
        ReadComposedText(e, "SAx", m_sax);
        ReadComposedText(e, "TP", m_tp);
        if (const std::optional<std::string> side = XmlValueChild(e, "rightSide")) {
            // A missing child or a text that is not a whole number leaves the side unchanged; a
            // number other than 0 means right.
            if (const std::optional<int> value = ParseWholeInt(*side)) {
                m_rightSide = *value != 0;
            }
        }
    });
}

} // namespace mervok::tarn::annotation
