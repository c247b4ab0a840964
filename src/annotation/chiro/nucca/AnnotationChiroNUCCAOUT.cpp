/*
 * Turns the measuring annotations of one image into the text of the two report boxes. A
 * composition first gathers its sources afresh from the annotation list, then prints each row
 * whose own sources are present, so an incomplete set gives a shorter report. With all five main
 * sources it also stores the computed corrections, which the user block and the double-click
 * dialog fall back on for entries that are not typed. Typed corrections and notes arrive through
 * the dialog or from XML; typed corrections leave the computed rows untouched.
 */
#include "annotation/chiro/nucca/AnnotationChiroNUCCAOUT.h"

#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/chiro/nucca/AnnotationChiroNUCCACONTACT.h"
#include "annotation/chiro/nucca/NuccaAtlasSize.h"
#include "annotation/chiro/nucca/NuccaLines.h"
#include "annotation/chiro/nucca/NuccaVertexTools.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/dialogs/AnnotationUi.h"
#include "annotation/framework/dialogs/ChiroReportDialogs.h"
#include "annotation/geometry/Angle.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kTitle = "\n\tNUCCA\t\n";
constexpr const char* kRuleLine = "-----------------------\n";
constexpr double kPi = 3.141592653589793;
constexpr double kMillimetresPerInch = 25.4;
// Indexed by Correction, as kNoteNames is by Note, so the order must follow the enums. These are
// also the element names in saved files: a changed name leaves entries saved under the old one
// unread.
constexpr std::array<const char*, 4> kCorrectionNames{"APL", "HT", "CA", "ANG"};
constexpr std::array<const char*, 3> kNoteNames{"HPP", "TRANS", "SP"};

// A line the report reads: its value, its direction and the middle of its first two points.
struct MeasuredLine {
    double value = 0.0;
    CVector3 direction;
    // Serves the BC row, which measures from the PL middle to the AR middle.
    POINT middle{};
};

// A line without a direction is no source: none, and an earlier line of its kind stands.
void TakeMeasuredLine(std::optional<MeasuredLine>& taken, CTarnAnnotation& line, CTarnImage& image)
{
    const std::optional<CVector3> direction = SourceDirection(line);
    if (!direction) {
        return;
    }
    const std::vector<POINT>& points = line.GetPoints();
    // Taking at most two points keeps the end iterator inside the vector when the line has fewer.
    const std::vector<POINT> ends(points.begin(),
                                  points.begin() + std::ptrdiff_t(std::min<std::size_t>(2, points.size())));
    taken = MeasuredLine{line.GetValue(image), *direction, Centroid(ends)};
}

// What the report reads from the image's other annotations; later annotations of a kind replace earlier ones.
struct NuccaSources {
    // PL and AR are needed with value and middle, while FCL and IML serve by direction alone. An
    // empty optional means no usable source, which drops the rows that depend on it.
    std::optional<MeasuredLine> pl;
    std::optional<CVector3> fcl;
    std::optional<MeasuredLine> ar;
    std::optional<double> c;
    std::optional<double> a;
    std::optional<CVector3> iml;
    std::optional<double> contact;
};

NuccaSources GatherSources(CTarnImage& image, const CTarnAnnotation& box)
{
    NuccaSources s;
    for (const auto& [key, annotation] : image.GetAnnotations()) {
        // The box may stand in the list it reads, so it is recognised by address and skipped, as
        // are null entries.
        if (!annotation || annotation.get() == &box) {
            continue;
        }
        CTarnAnnotation& other = *annotation;
        if (IsReportSourceOf(other, CAnnotationChiroNUCCAPL::kTypeName)) {
            TakeMeasuredLine(s.pl, other, image);
        } else if (IsReportSourceOf(other, CAnnotationChiroAO_FCL::kTypeName)) {
            TakeSourceDirection(s.fcl, other);
        } else if (IsReportSourceOf(other, CAnnotationChiroNUCCAAR::kTypeName)) {
            TakeMeasuredLine(s.ar, other, image);
        } else if (IsReportSourceOf(other, CAnnotationChiroNUCCA_C::kTypeName)) {
            // C, A and the contact offset have no direction to check, so the reading is taken as
            // it comes, zero included; the optional tells a reading of 0 from an absent
            // annotation.
            s.c = other.GetValue(image);
        } else if (IsReportSourceOf(other, CAnnotationChiroNUCCA_A::kTypeName)) {
            s.a = other.GetValue(image);
        } else if (IsReportSourceOf(other, CAnnotationChiroNUCCAIML::kTypeName)) {
            TakeSourceDirection(s.iml, other);
        } else if (IsReportSourceOf(other, CAnnotationChiroNUCCACONTACT::kTypeName)) {
            s.contact = other.GetContactOffset(image);
        }
    }
    return s;
}

// The PL offset in inches, in whole and quarter steps of the sixteenths it measures.
double PlCorrection(double millimetres)
{
    const double sign = millimetres < 0.0 ? -1.0 : 1.0;
    // Counts thirty-seconds of an inch plus a rounding half: six of them give a whole step, a
    // remaining four give 0.75 and a remaining two give 0.25. For 8 mm, g is 10.58: one whole
    // leaves 4.58, which holds one four and no further two, so the result is 1.75.
    const double g = std::fabs(millimetres) / kMillimetresPerInch * 32.0 + 0.5;
    const double wholes = std::trunc(g / 6.0);
    const double rest = g - 6.0 * wholes;
    const double threeQuarters = std::trunc(rest * 0.25);
    const double quarters = std::trunc((rest - 4.0 * threeQuarters) * 0.5);
    return sign * (wholes + 0.75 * threeQuarters + 0.25 * quarters);
}

} // namespace

CAnnotationChiroNUCCAOUT::CAnnotationChiroNUCCAOUT()
    : CChiroTwoBoxReport(kTypeName, kTitle, DisplaySettings().frontalReportFlip, Outline::Always)
{}

double CAnnotationChiroNUCCAOUT::Effective(Correction which) const
{
    // The flag decides and not the value, so a typed 0 still overrides the computed correction.
    return m_typed[which].set ? m_typed[which].value : m_computed[which];
}

// Besides returning the rows, this refreshes m_computed and m_resultText, so the dialog and
// GetResultText reflect the last composition and not the current state of the list.
TwoBoxRows CAnnotationChiroNUCCAOUT::ComposeRows(CTarnImage& image, const TwoBoxStart& start)
{
    const auto& letters = start.letters.side;
    const auto side = [&](bool second) { return letters[second ? 1 : 0]; };
    const bool yFlip = start.upsideDown;
    const NuccaSources s = GatherSources(image, *this);
    const ToolSpacing spacing = ReadToolSpacing(image);
    const char* const unit = LengthUnit(spacing);
    TwoBoxRows rows;
    std::string& first = rows.first;

    // Missing lines leave their angles at 0, which later rows still read: BC needs only PL and AR,
    // and without an FCL it works with an AT of 0.
    const double devP = s.pl ? TAngle(s.pl->direction).GetDeviation() : 0.0;
    const double f = s.fcl ? TAngle(*s.fcl).GetAngle() : 0.0;
    double at = 0.0, atr = 0.0;
    bool atPos = false, fclPos = false, atZero = false;
    if (s.pl && s.fcl) {
        // AT relates the FCL to the PL, and the bracketed angle relates it to the fixed 90
        // degrees. With f = 92 and devP = 0.5, at is 1.5 and atr is 2.
        at = WrapDegrees(f - (devP + 90.0));
        atr = WrapDegrees(f - 90.0);
        atPos = at > 0.0;
        fclPos = atr > 0.0;
        // An FCL this close to 90 degrees prints without a side letter, and the type and A/BC
        // steps below treat it as having no tilt.
        atZero = std::fabs(atr) < 0.02;
        first += FormatText("AT: %s%.2f\xC2\xB0 (%s%.2f\xC2\xB0)\n", side(atPos), std::fabs(at),
                            atZero ? "" : side(fclPos), std::fabs(atr));
    }

    // Without a C reading the offsets stay undivided. A C of 4.6 falls in class 4, so an offset of
    // 3 becomes 3 / 0.773 = 3.88.
    const double k = s.c ? AtlasSizeDivisor(*s.c) : 1.0;
    double ard = 0.0;
    bool arNeg = false;
    if (s.pl && s.ar) {
        // The PL direction turned by a quarter, (1, 0) becoming (0, -1), gives a reference line
        // through the PL middle at right angles to the PL. The AR middle's distance from it is
        // scaled by the horizontal spacing alone.
        const CVector3 normal{s.pl->direction.y, -s.pl->direction.x, 0.0};
        const double w = SignedDistanceToDirectedLine(s.ar->middle, s.pl->middle, normal) * spacing.x;
        const double x = w / k;
        double bc = 0.0;
        bool bcSide = false;
        // Truncating to hundredths makes an offset below 0.01 count as none: 0.009 gives 0.9,
        // which truncates to 0, and BC is then the AT angle alone.
        if (std::trunc(x * 100.0) == 0.0) {
            bc = std::fabs(at);
            bcSide = atPos;
        } else if ((w < 0.0) == atPos) {
            bc = std::fabs(at) + std::fabs(x);
            bcSide = w < 0.0;
        } else {
            bc = std::fabs(at) - std::fabs(x);
            bcSide = (w < 0.0) != (at > x);
        }
        first += FormatText("BC: %s%.2f  (%.2f%s)\n", side(bcSide != yFlip), std::fabs(bc), std::fabs(w), unit);

        const double r = TAngle(s.ar->direction).GetAngle();
        ard = WrapDegrees(r - (devP + 90.0));
        arNeg = ard < 0.0;
        const double rv = r - 90.0;
        first += FormatText("AR: %s%.2f\xC2\xB0 (%s%.2f\xC2\xB0) \n", side(arNeg), std::fabs(ard), side(rv > 0.0),
                            std::fabs(rv));
    }
    // The divided value needs the C reading, so without one only the raw length is printed, with
    // no side letter.
    if (s.ar && s.c) {
        const bool sp = (s.ar->value > 0.0) != yFlip;
        first +=
            FormatText("SP: %s%.2f  (%.2f%s)\n", side(sp), std::fabs(s.ar->value / k), std::fabs(s.ar->value), unit);
    } else if (s.ar) {
        first += FormatText("SP: %.2f%s\n", std::fabs(s.ar->value), unit);
    }
    if (s.c && s.a) {
        first += FormatText("C:  %5.2f  A: %.2f\n", *s.c, *s.a);
    } else if (s.a) {
        first += FormatText("A:  %5.2f\n", *s.a);
    } else if (s.c) {
        first += FormatText("C:  %5.2f\n", *s.c);
    }
    if (s.pl) {
        // Uses the same rounding as PlCorrection, halved to sixteenths: 8 mm gives 10.58 / 2 =
        // 5.29, printed as 5/16.
        const double sixteenths = std::trunc((std::fabs(s.pl->value) / kMillimetresPerInch * 32.0 + 0.5) * 0.5);
        first +=
            FormatText("PL: %2d/16\" (%.2f%s)\n", TruncToInt(sixteenths).value_or(0), std::fabs(s.pl->value), unit);
    }
    if (s.iml && s.fcl) {
        // Both senses of the FCL are tried because the direction in which a line was drawn is
        // arbitrary. The two angles add up to 180, so the smaller is at most 90: with a1 = 80 and
        // a2 = 100 the row shows 10.00.
        const double a1 = s.iml->AngleTo(*s.fcl) * 180.0 / kPi;
        const double a2 = s.iml->AngleTo(s.fcl->Reversed()) * 180.0 / kPi;
        first += FormatText("IML: %s%.2f\xC2\xB0\n", side(a1 > a2), 90.0 - std::min(a1, a2));
    }

    std::string& second = rows.second;
    const TypedText& trans = m_notes[kTRANS];
    if (s.pl && s.ar && s.c && s.a && s.fcl) {
        // The order of the tests matters, since the first match wins; the opening test keeps an
        // untilted FCL at type 1 before the later ones can claim it. With at = 1.5 and atr = 2, an
        // ard of -4 gives type 2 and an ard of 4 gives type 4.
        int type = 1;
        if (atZero && atPos != arNeg) {
            type = 1;
        } else if (ard == 0.0) {
            type = 3;
        } else if (atPos == arNeg) {
            type = 2;
        } else if (fclPos == atPos) {
            type = 4;
        }
        const double apl = PlCorrection(s.pl->value);
        double abc = 0.0;
        // A/BC counts only when AT and the FCL tilt lie on the same side. Half the smaller
        // magnitude is taken as a negative correction: at = 1.5 and atr = 2 give -0.75.
        if (fclPos == atPos && !atZero) {
            const double m = std::fabs(at) > std::fabs(atr) ? atr : at;
            // A zero stays +0.00 rather than -0.00.
            abc = m == 0.0 ? 0.0 : -0.5 * std::fabs(m);
        }
        // A is rounded up and C down before halving, so A = 5.2 and C = 4.6 give (6 - 4) / 2 =
        // 1.00; the bracket in the printed row shows the unrounded 0.30.
        const double ca = (std::ceil(*s.a) - std::floor(*s.c)) * 0.5;
        const double e = std::fabs(ard) - std::fabs(at);
        // Only the part of AR beyond AT counts, a quarter of it, negative for type 2. With ard = 4
        // and at = 1.5, 2.5 * 0.25 = 0.625 is cut towards zero to 0.62.
        double ang = e > 0.0 ? e * (type == 2 ? -0.25 : 0.25) : 0.0;
        ang = std::trunc(ang * 100.0) / 100.0;
        // Stored before the user block below, which reads them through Effective. An incomplete
        // report skips this, so the values of the last complete one remain.
        m_computed[kAPL] = apl;
        m_computed[kCA] = ca;
        m_computed[kANG] = ang;

        second += FormatText("\tBASIC TYPE %d\n", type);
        second += kRuleLine;
        second += FormatText("PL: %+.2f\"\n", apl);
        second += FormatText("A/BC: %+.2f\"\n", abc);
        second += FormatText("C/A: %+.2f\"  (%.2f\")\n", ca, (*s.a - *s.c) * 0.5);
        second += FormatText("ANG: %+.2f\"\n", ang);
        second += kRuleLine;
        second += FormatText("HV: %+.2f\" %s\n", abc + apl + ca + ang, trans.set ? trans.text.c_str() : "");
        second += kRuleLine;
    } else if (trans.set && !trans.text.empty()) {
        second += FormatText("Trans: %s\n", trans.text.c_str());
    }
    // One typed correction is enough to print the whole block; the others show their computed
    // values. With APL 1.75 and ANG 0.62 computed and only C/A typed as 0.5, User HV is 2.87.
    if (std::any_of(m_typed.begin(), m_typed.end(), [](const TypedNumber& n) { return n.set; })) {
        second += FormatText("User APL: %+.2f\"\n", Effective(kAPL));
        second += FormatText("User A/O: %+.2f\"\n", Effective(kAO));
        second += FormatText("User C/A: %+.2f\"\n", Effective(kCA));
        second += FormatText("User ANG: %+.2f\"\n", Effective(kANG));
        second += kRuleLine;
        const double hv = Effective(kAO) + Effective(kAPL) + Effective(kCA) + Effective(kANG);
        // The note needs no test of its flag here, because an unset note holds empty text.
        second += FormatText("User HV: %+.2f\"  %s\n", hv, trans.text.c_str());
    }
    if (m_notes[kSP].set) {
        second += "User SP: " + m_notes[kSP].text + "\n";
    }
    if (s.contact) {
        second += FormatText("CONTACT:  %.2f\"\n", ContactInches(*s.contact));
    }
    if (m_notes[kHPP].set) {
        second += FormatText("HPP: %s\n", m_notes[kHPP].text.c_str());
    }

    m_resultText = first + kRuleLine + second;
    return rows;
}

bool CAnnotationChiroNUCCAOUT::OnLButtonDblClk(CTarnImage&, POINT)
{
    try {
        CChiroNUCCAOUTDlg dialog;
        // The loop index doubles as the Correction value, so the dialog's array must keep the enum
        // order.
        for (std::size_t i = 0; i < m_typed.size(); ++i) {
            const Correction which = Correction(i);
            dialog.numbers[i] = {m_typed[i].set, Effective(which), m_computed[i]};
        }
        for (std::size_t i = 0; i < m_notes.size(); ++i) {
            dialog.texts[i] = {m_notes[i].set, m_notes[i].set ? m_notes[i].text : std::string()};
        }
        if (AnnotationUi().DoModal(dialog) == DialogResult::Ok) {
            for (std::size_t i = 0; i < m_typed.size(); ++i) {
                const CChiroNUCCAOUTDlg::Number& number = dialog.numbers[i];
                // Switching an entry off also resets its value, so nothing stale remains behind a
                // cleared flag.
                m_typed[i] = {number.overridden ? number.value : 0.0, number.overridden};
            }
            for (std::size_t i = 0; i < m_notes.size(); ++i) {
                const CChiroNUCCAOUTDlg::Text& text = dialog.texts[i];
                m_notes[i] = {text.entered ? text.text : std::string(), text.entered};
            }
        }
    } catch (...) {
        // An exception ends here in the log, and the double click still counts as handled.
        LogCurrentException();
    }
    return true;
}

int CAnnotationChiroNUCCAOUT::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& e) {
        AddFlipXml(e, m_flip);
        for (std::size_t i = 0; i < m_typed.size(); ++i) {
            // Entries that are not set are left out, so that on reading an absent child means not
            // typed; a typed 0 is written.
            if (m_typed[i].set) {
                AddXmlValueChild(e, kCorrectionNames[i], FormatText("%f", m_typed[i].value));
            }
        }
        for (std::size_t i = 0; i < m_notes.size(); ++i) {
            if (m_notes[i].set) {
                AddXmlValueChild(e, kNoteNames[i], m_notes[i].text);
            }
        }
    });
}

int CAnnotationChiroNUCCAOUT::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        ReadFlipXml(e, m_flip);
        for (std::size_t i = 0; i < m_typed.size(); ++i) {
            // The corrections are inches; text without a number reads as atof reads it.
            if (const std::optional<double> value = XmlMeasurementChild(e, kCorrectionNames[i], kInchesRange, 0.0)) {
                // Value and flag are set together. An absent child changes nothing, so reading
                // does not clear an entry that is already set.
                m_typed[i] = {*value, true};
            }
        }
        for (std::size_t i = 0; i < m_notes.size(); ++i) {
            if (std::optional<std::string> text = XmlValueChild(e, kNoteNames[i])) {
                m_notes[i] = {std::move(*text), true};
            }
        }
    });
}

} // namespace mervok::tarn::annotation
