/*
 * Builds the text box of the frontal report. Draw hands ComposeRows to the shared box code;
 * ComposeRows first has GatherInputs fill the inputs from the image, then reads line directions
 * from the image's tools and turns both into rows. Finished rows are joined into the printed text
 * and also kept in m_rows, while the corrected atlas side goes into m_published. ToXML stores
 * inputs and rows and FromXML restores them. The double-click dialog writes into the same inputs,
 * so its values take effect at the next composition.
 */
#include "annotation/chiro/epic/AnnotationChiroEPICOUT.h"

#include "annotation/chiro/ao/AnnotationChiroAOAXSP.h"
#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_A.h"
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_S.h"
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_V.h"
#include "annotation/chiro/epic/EpicLines.h"
#include "annotation/chiro/epic/EpicSixPointTools.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/dialogs/AnnotationUi.h"
#include "annotation/geometry/Angle.h"

#include <cmath>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kTitle = "\n\tEPIC - Frontal\t\n";
constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 180.0 / kPi;
// The axis offset reads three degrees per millimetre.
constexpr double kDegreesPerAxisMillimetre = 3.0;

// Indexed by Row, so the names must stand in the order of that enum. The assertion below checks
// only the count: two swapped names would still compile and save rows under each other's XML
// child.
constexpr const char* kRowNames[] = {"strFAC", "strcFAC", "strFAS", "strHAC", "strFAxR", "strFAP", "strCxAx",
                                     "strC",   "strA",    "strSA",  "strSAx", "strTP",   "strZ",   "strY"};
static_assert(std::size(kRowNames) == CAnnotationChiroEPICOUT::kRowCount);

// The one report of the type on the image; none when there is none or more than one.
AnnotationPtr SoleReport(CTarnImage& image, const char* type)
{
    // Null stands both for no report and for several. ComposeRows counts the reports again to
    // print its "Too Many" line for several only.
    const std::vector<AnnotationPtr> found = image.FindAnnotations(type);
    return found.size() == 1 ? found[0] : nullptr;
}

std::size_t Other(std::size_t index)
{
    // Valid for 0 and 1 only: the index is unsigned, so 2 would wrap to a huge value and read past
    // the two letters.
    return 1 - index;
}

// The sagittal report's "SA~SAx~TP": the parts the report takes, each only while the input has no value.
// A text without two tildes is no sagittal result and gives nothing.
void TakeSagittalTexts(const std::string& t, CAnnotationChiroEPICOUT::Inputs& in)
{
    // Splits at the first and the last tilde. For "A1~B2~C", f is 2 and g is 5, which gives "A1",
    // "B2" and "C". With a single tilde f equals g, and the text is refused as it is with none.
    const std::size_t f = t.find('~');
    const std::size_t g = t.rfind('~');
    if (f == std::string::npos || f == g) {
        return;
    }
    const std::size_t n = t.size();
    // An SA of one character is not one the atlas line can give.
    if (!in.sa.valid && f >= 2) {
        in.sa.Set(t.substr(0, f));
    }
    if (!in.sax.valid && f + 1 < n) {
        in.sax.Set(t.substr(f + 1, g - f - 1));
    }
    // False when the text ends in its last tilde: TP then stays without a value instead of being
    // set to an empty text.
    if (!in.tp.valid && g + 1 < n) {
        in.tp.Set(t.substr(g + 1));
    }
}

// The directions and values the composition reads; later annotations of a kind replace earlier ones.
struct FrontalSources {
    std::optional<CVector3> fap;
    std::optional<CVector3> fcl;
    std::optional<CVector3> axsp;
    double ax = 0.0; // the axis offset, mm
};

} // namespace

// A new box starts with the flip of the display settings; FromXML then reads the saved box's own
// flip over it.
CAnnotationChiroEPICOUT::CAnnotationChiroEPICOUT() : CChiroReportBox(kTypeName, DisplaySettings().frontalReportFlip) {}

void CAnnotationChiroEPICOUT::GatherInputs(CTarnImage& image)
{
    // Clears what earlier gatherings found, so that a value whose source has left the image does
    // not linger. The validity tests below rely on this: an input that is still valid is not
    // gathered again.
    for (EpicNumberInput* input : {&m_in.hacd, &m_in.c, &m_in.a, &m_in.cab, &m_in.m}) {
        input->ResetUnlessUserDefined();
    }
    for (EpicTextInput* input : {&m_in.sa, &m_in.sax, &m_in.tp}) {
        input->ResetUnlessUserDefined();
    }
    if (!m_in.hacd.value.valid) {
        if (const AnnotationPtr horizontal = SoleReport(image, CAnnotationChiroEPICOUT_V::kTypeName)) {
            m_in.hacd.value = horizontal->GetResult();
        }
    }
    // The axial report comes before the AO A tool. If there is no sole axial report, or its result
    // is not valid, A is still open for the loop below.
    if (!m_in.a.value.valid) {
        if (const AnnotationPtr axial = SoleReport(image, CAnnotationChiroEPICOUT_A::kTypeName)) {
            m_in.a.value = axial->GetResult();
        }
    }
    if (const AnnotationPtr sagittal = SoleReport(image, CAnnotationChiroEPICOUT_S::kTypeName)) {
        TakeSagittalTexts(sagittal->GetResultText(), m_in);
    }
    // For A, C and CAB the first matching tool wins, because the validity test closes the input
    // after it. M has no such test, so the last mastoid tool in the list decides, even over a
    // typed M.
    for (const auto& [key, annotation] : image.GetAnnotations()) {
        if (!annotation || annotation.get() == this) {
            continue;
        }
        CTarnAnnotation& other = *annotation;
        if (!m_in.a.value.valid && IsReportSourceOf(other, CAnnotationChiroAO_A::kTypeName)) {
            m_in.a.value = {other.GetValue(image), true};
        } else if (!m_in.c.value.valid && IsReportSourceOf(other, CAnnotationChiroAO_C::kTypeName)) {
            m_in.c.value = {other.GetValue(image), true};
        } else if (!m_in.cab.value.valid && IsReportSourceOf(other, CAnnotationChiroAO_CAB::kTypeName)) {
            m_in.cab.value = {other.GetValue(image), true};
        } else if (IsReportSourceOf(other, CAnnotationChiroEPICM::kTypeName)) {
            m_in.m.value = other.GetResult();
        }
    }
}

void CAnnotationChiroEPICOUT::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawKeptReport(image, canvas, m_reportText, kTitle,
                   [&](const ReportLetters& letters) { return ComposeRows(image, letters); });
}

std::string CAnnotationChiroEPICOUT::ComposeRows(CTarnImage& image, const ReportLetters& letters)
{
    const auto& side = letters.side;
    const auto& pa = letters.pa;
    // Cleared first, because a row is written below only when its sources exist; an old row would
    // otherwise be saved to XML beside the new ones.
    m_rows = {};
    GatherInputs(image);

    std::string text;
    // Printed only if the input is still without a value after gathering. A typed HACD suppresses
    // the line however many horizontal reports there are.
    if (!m_in.hacd.value.valid && image.FindAnnotations(CAnnotationChiroEPICOUT_V::kTypeName).size() > 1) {
        text += "Too Many Verical Calcs found in study !!!\n";
    }
    if (!m_in.a.value.valid && image.FindAnnotations(CAnnotationChiroEPICOUT_A::kTypeName).size() > 1) {
        text += "Too Many Axial Calcs found in study !!!\n";
    }
    // One message covers three texts, so it appears only when all three are missing; a single
    // typed text is enough to suppress it.
    if (!m_in.sa.valid && !m_in.sax.valid && !m_in.tp.valid &&
        image.FindAnnotations(CAnnotationChiroEPICOUT_S::kTypeName).size() > 1) {
        text += "Too Many Sagittal Calcs found in study !!!\n";
    }

    FrontalSources s;
    for (const auto& [key, annotation] : image.GetAnnotations()) {
        if (!annotation || annotation.get() == this) {
            continue;
        }
        CTarnAnnotation& other = *annotation;
        if (IsReportSourceOf(other, CAnnotationChiroEPICFAP::kTypeName)) {
            TakeSourceDirection(s.fap, other);
        } else if (IsReportSourceOf(other, CAnnotationChiroAO_FCL::kTypeName)) {
            TakeSourceDirection(s.fcl, other);
        } else if (IsReportSourceOf(other, CAnnotationChiroAOAXSP::kTypeName)) {
            // The offset is taken only together with its direction, so s.ax belongs to the same
            // annotation as s.axsp and is read below only when s.axsp is set.
            if (TakeSourceDirection(s.axsp, other)) {
                s.ax = other.GetValue(image);
            }
        } else if (IsReportSourceOf(other, CAnnotationChiroEPICM::kTypeName)) {
            m_in.m.value = other.GetResult();
        }
    }

    const TAngle fapT = s.fap ? TAngle(*s.fap) : TAngle(0.0);
    const double fapDeviation = fapT.GetDeviation();
    double fa = s.fap ? std::fabs(fapDeviation) : 0.0;
    double facRaw = 0.0;
    std::size_t sFAC = 0;
    if (s.fcl) {
        // The atlas line's deviation is measured against that of the FAP line. This difference is
        // used further down only if both lines exist, which is what frontal tests.
        facRaw = TAngle(*s.fcl).GetVerticalDeviation() - fapDeviation;
        sFAC = WrapDegrees(facRaw) > 0.0 ? 1 : 0;
    }

    const bool frontal = s.fap && s.fcl;
    double cFAC = facRaw;
    // Without a CAB value the corrected angle and its side are simply those of FAC. cFAC then
    // still carries its sign, which is why later uses take the absolute wrapped value.
    std::size_t cSide = sFAC;
    if (frontal) {
        const double fac = std::fabs(WrapDegrees(facRaw));
        const bool withCab = m_in.cab.value.valid;
        const double cab = m_in.cab.value.value;
        const std::size_t cabIdx = letters.SignIndex(cab);
        // A CAB on the side of FAC adds to it, one on the other side subtracts. FAC 3 with an
        // opposite CAB of 2 leaves 1 on the same side; FAC 2 with an opposite CAB of 3 gives -1,
        // so the side changes. An exact 0 also counts as the other side.
        if (withCab) {
            if (cabIdx == sFAC) {
                cFAC = fac + std::fabs(cab);
            } else {
                cFAC = fac - std::fabs(cab);
                cSide = WrapDegrees(cFAC) > 0.0 ? sFAC : Other(sFAC);
            }
        }
        // The published sign follows the printed letter, not the index: -1 for L and 1 otherwise.
        // Without both lines the result is reset below, so no side from an earlier composition
        // stays published.
        m_published = {side[cSide][0] == 'L' ? -1.0 : 1.0, true};
        const auto quadrants = static_cast<long long>(fapT.GetQuadrantCount());
        // FA is positive when the parity of the quadrant count equals the corrected side's index.
        // A count of 3 has parity 1, so FA stays positive for side 1 and turns negative for side
        // 0. If the FCL line is missing, this step is skipped and FA keeps its absolute value.
        if (static_cast<std::size_t>(quadrants % 2) != cSide) {
            fa = 0.0 - fa; // 0 - x: a level line's FA stays an unsigned 0.00
        }
        if (withCab) {
            m_rows[FAC] = FormatText("FAC\t:%s %.2f\xC2\xB0 (%s %.2f\xC2\xB0 FCAb) \n", side[sFAC], fac,
                                     side[cabIdx][0] == 'R' ? "->" : "<-", std::fabs(cab));
            m_rows[CFAC] = FormatText("cFAC\t:%s %.2f\xC2\xB0\n", side[cSide], std::fabs(WrapDegrees(cFAC)));
        } else {
            m_rows[FAC] = FormatText("FAC\t:%s %.2f\xC2\xB0 \n", side[sFAC], fac);
        }
    } else {
        m_published = {};
    }

    double fasRaw = 0.0;
    std::size_t sFAS = 0;
    if (s.fap && s.axsp) {
        // The axis line is compared with the perpendicular to the FAP line. With a deviation of 2
        // the perpendicular is at 92: an axis at 95 gives 3 and side 0, one at 90 gives -2 and
        // side 1. The sign test is the reverse of the one for FAC, where a positive angle means
        // side 1.
        fasRaw = TAngle(*s.axsp).GetAngle() - (fapDeviation + 90.0);
        sFAS = WrapDegrees(fasRaw) < 0.0 ? 1 : 0;
        m_rows[FAS] = FormatText("FAS\t:%s %.2f\xC2\xB0\n", side[sFAS], std::fabs(WrapDegrees(fasRaw)));
    }
    const double hacd = m_in.hacd.value.value;
    const std::size_t hSide = letters.SignIndex(hacd);
    if (m_in.hacd.value.valid) {
        // With a corrected side, one letter is enough: pa[1] if HACD lies on that side, pa[0] if
        // not. Without one, both sides are printed with their letters, and the value keeps its
        // sign.
        m_rows[HAC] = frontal ? FormatText("HAC\t:%s %.2f\xC2\xB0\n", pa[hSide == cSide ? 1 : 0], std::fabs(hacd))
                              : FormatText("HAC\t:%s%s/%s%s %+.2f\xC2\xB0\n", side[hSide], pa[hSide],
                                           side[Other(hSide)], pa[Other(hSide)], hacd);
    }
    if (s.axsp) {
        // Millimetres only on an image with a spacing, pixels otherwise; the angle is three degrees per
        // millimetre, so an offset in pixels has none.
        const ToolSpacing spacing = ReadToolSpacing(image);
        const std::string degrees =
            spacing.known ? FormatText(" (%.2f\xC2\xB0)", std::fabs(kDegreesPerAxisMillimetre * s.ax)) : std::string();
        m_rows[FAX] = FormatText("FAx\t:%s %.2f%s%s\n", side[s.ax > 0.0 ? 1 : 0], std::fabs(s.ax),
                                 LengthUnit(spacing), degrees.c_str());
    }
    if (s.fap) {
        m_rows[FA] = FormatText("FA\t: %+.2f\xC2\xB0\n", fa);
    }
    // The rows above are computed in a different order from the one printed, so they are joined
    // here. A row that was not composed is an empty string and adds nothing. From here on, rows
    // are appended as they are made.
    for (const Row row : {FAC, CFAC, FAS, HAC, FAX, FA}) {
        text += m_rows[row];
    }
    text += kReportRuleLine;

    const bool withC = m_in.c.value.valid;
    const bool withA = m_in.a.value.valid;
    const double c = m_in.c.value.value;
    const double a = m_in.a.value.value;
    // C and A typed or read as negative leave the angle between them without a value: the rows that need it
    // are left out rather than printed as "nan".
    std::optional<double> coAx;
    if (withC && withA) {
        // With C and A at zero or above, the added 1 keeps the divisor above zero and the ratio
        // strictly between -1 and 1. C 1 and A 4 give 3/6 = 0.5, an angle of 30 degrees.
        const double ratio = (a - c) / (c + a + 1.0);
        if (std::isfinite(ratio) && std::fabs(ratio) <= 1.0) {
            coAx = std::asin(ratio) * kDegreesPerRadian;
        }
        text += m_rows[COAX] = FormatText("Co/Ax\t: %.2f/%.2f\n", c, a);
    } else if (withC) {
        text += m_rows[CX] = FormatText("Cx\t: %.2f\n", c);
    } else if (withA) {
        text += m_rows[AX] = FormatText("Ax\t: %.2f\n", a);
    }
    if (m_in.sa.valid) {
        text += m_rows[SA] = "SA\t:" + m_in.sa.text + "\n";
    }
    if (m_in.sax.valid) {
        text += m_rows[SAX] = "SAx\t:" + m_in.sax.text + "\n";
    }
    if (m_in.tp.valid) {
        text += m_rows[TP] = "TP\t:" + m_in.tp.text + "\n";
    }
    if (m_in.m.value.valid) {
        // M has no entry in Row: it appears in the printed text and is saved as an input, but not
        // as a row text.
        text += FormatText("M\t:%.02f\n", m_in.m.value.value);
    }

    if (s.axsp && frontal && coAx) {
        const double cfac = std::fabs(WrapDegrees(cFAC));
        const double fas = std::fabs(WrapDegrees(fasRaw));
        // On the same side the axis angle is taken off the corrected atlas angle; on opposite
        // sides the larger of the two counts. For 3 and 2 that is 1 or 3. With an angle of 30 from
        // C and A and an FA of -1.5, the same-side case gives Z = 30 - 1.5 + 1 = 29.5.
        const double d = cSide == sFAS ? cfac - fas : (fas < cfac ? cfac : fas);
        const double z = WrapDegrees(*coAx) + fa + d;
        text += kReportRuleLine;
        text += m_rows[Z] = FormatText("Z\t:%s %+.2f \n", side[cSide], z);
        // Y is nested in the Z block, so a valid HACD alone does not print it. Its letter is
        // chosen as in the HAC row.
        if (m_in.hacd.value.valid) {
            text += m_rows[Y] = FormatText("Y\t:%s %.2f \n", pa[hSide == cSide ? 1 : 0], std::fabs(hacd));
        }
    }
    return text;
}

bool CAnnotationChiroEPICOUT::OnLButtonDblClk(CTarnImage&, POINT)
{
    CChiroEPICOUTDlg dialog;
    // These pointers fix which dialog slot belongs to which input, A before C here. Both the
    // filling and the reading back go through them, so a change of order stays consistent between
    // the two but must match the dialog's own slots.
    const std::array<EpicNumberInput*, 5> numbers{&m_in.hacd, &m_in.a, &m_in.c, &m_in.cab, &m_in.m};
    const std::array<EpicTextInput*, 3> texts{&m_in.sa, &m_in.sax, &m_in.tp};
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        dialog.numbers[k] = numbers[k]->ForDialog();
    }
    for (std::size_t k = 0; k < texts.size(); ++k) {
        dialog.texts[k] = texts[k]->ForDialog();
    }
    // Cancelling leaves before any input is written, so values and user flags stay as they were.
    if (AnnotationUi().DoModal(dialog) != DialogResult::Ok) {
        return false;
    }
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        TakeDialogNumber(*numbers[k], dialog.numbers[k]);
    }
    for (std::size_t k = 0; k < texts.size(); ++k) {
        TakeDialogText(*texts[k], dialog.texts[k]);
    }
    return true;
}

void CAnnotationChiroEPICOUT::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    // Both distances grow with the pen: a width of 2 makes w 4 and passes 10.0 and 25.
    const double w = GetPenWidth(image, m_textMode) + 2.0;
    ExcludeReportBoxFromRegion(image, region, *this, m_box.current, 2.5 * w, int(5.0 * w + 5.0));
}

int CAnnotationChiroEPICOUT::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& e) {
        AddFlipXml(e, m_flip);
        AddInputXml(e, "HACD", m_in.hacd);
        AddInputXml(e, "C", m_in.c);
        AddInputXml(e, "A", m_in.a);
        AddInputXml(e, "CAB", m_in.cab);
        AddInputXml(e, "SA", m_in.sa);
        AddInputXml(e, "SAx", m_in.sax);
        AddInputXml(e, "TP", m_in.tp);
        AddInputXml(e, "M", m_in.m);
        // Only composed rows get a child, so a missing child means that the row had no text.
        for (std::size_t k = 0; k < m_rows.size(); ++k) {
            if (!m_rows[k].empty()) {
                AddXmlValueChild(e, kRowNames[k], m_rows[k],
                                 std::string("Unable to create new ") + kRowNames[k] + " xml node");
            }
        }
        AddUserDefinedXml(e, "isHACDUserDefined", m_in.hacd.userDefined);
        AddUserDefinedXml(e, "isCUserDefined", m_in.c.userDefined);
        AddUserDefinedXml(e, "isAUserDefined", m_in.a.userDefined);
        AddUserDefinedXml(e, "isCABUserDefined", m_in.cab.userDefined);
        AddUserDefinedXml(e, "isSAUserDefined", m_in.sa.userDefined);
        AddUserDefinedXml(e, "isSAxUserDefined", m_in.sax.userDefined);
        AddUserDefinedXml(e, "isTPUserDefined", m_in.tp.userDefined);
        AddUserDefinedXml(e, "isMUserDefined", m_in.m.userDefined);
    });
}

int CAnnotationChiroEPICOUT::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        ReadFlipXml(e, m_flip);
        ReadInputXml(e, "HACD", kDegreesRange, m_in.hacd);
        ReadInputXml(e, "C", kInchesRange, m_in.c);
        ReadInputXml(e, "A", kInchesRange, m_in.a);
        ReadInputXml(e, "CAB", kDegreesRange, m_in.cab);
        ReadInputXml(e, "M", kRatioRange, m_in.m);
        ReadInputXml(e, "SA", m_in.sa);
        ReadInputXml(e, "SAx", m_in.sax);
        ReadInputXml(e, "TP", m_in.tp);
        ReadUserDefinedXml(e, "isHACDUserDefined", m_in.hacd.userDefined);
        ReadUserDefinedXml(e, "isCUserDefined", m_in.c.userDefined);
        ReadUserDefinedXml(e, "isAUserDefined", m_in.a.userDefined);
        ReadUserDefinedXml(e, "isCABUserDefined", m_in.cab.userDefined);
        ReadUserDefinedXml(e, "isSAUserDefined", m_in.sa.userDefined);
        ReadUserDefinedXml(e, "isSAxUserDefined", m_in.sax.userDefined);
        ReadUserDefinedXml(e, "isTPUserDefined", m_in.tp.userDefined);
        ReadUserDefinedXml(e, "isMUserDefined", m_in.m.userDefined);
        // Read back so that a box written again before its next drawing keeps its rows; every composition
        // replaces them.
        for (std::size_t k = 0; k < m_rows.size(); ++k) {
            // A missing child leaves the row as it is instead of emptying it.
            if (std::optional<std::string> row = XmlValueChild(e, kRowNames[k])) {
                m_rows[k] = std::move(*row);
            }
        }
    });
}

} // namespace mervok::tarn::annotation
