/*
 * Composes the frontal report from the directions and values of the image's other annotations.
 * Draw has ComposeRows build the text; that gathers the sources in one pass, derives angles with a
 * side index each, and appends a row only when its inputs exist. The order of the steps matters,
 * since the CAB correction changes the atlas angle, its side and the sign of zv, which later rows
 * use. preY is kept between compositions and comes from the dialog, the XML or a horizontal report
 * box; when there is exactly one such box, composing overwrites what was typed or loaded.
 */
#include "annotation/chiro/ao/AnnotationChiroAOOUT.h"

#include "annotation/chiro/ao/AnnotationChiroAOAFP.h"
#include "annotation/chiro/ao/AnnotationChiroAOAXSP.h"
#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/ao/AnnotationChiroAOOUT_V.h"
#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/dialogs/AnnotationUi.h"
#include "annotation/geometry/Angle.h"
#include "common/Log.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kTitle = "\n\tAdvO\t\n";
constexpr const char* kRuleLine = "---------------------------------\n";
constexpr const char* kTooManyHorizontalBoxes = "Too Many Verical Calcs found in study !!!\n";
constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 180.0 / kPi;
// The axis offset reads three degrees per millimetre.
constexpr double kDegreesPerAxisMillimetre = 3.0;
// Degrees to the inches the adjustment tables use.
constexpr double kInchesPerDegree = 0.6063;

// What the report reads from the image's other annotations; later annotations of a kind replace earlier ones.
struct AOSources {
    std::optional<CVector3> afp;
    double zv = 0.0; // half the atlas plane line's value
    std::optional<CVector3> fcl;
    std::optional<CVector3> axsp;
    double axspValue = 0.0;
    // Optional, so that a missing reading stays distinct from a measured 0.
    std::optional<double> a;
    std::optional<double> c;
    std::optional<double> cab;
};

AOSources GatherSources(CTarnImage& image, const CTarnAnnotation& box)
{
    AOSources s;
    for (const auto& [key, annotation] : image.GetAnnotations()) {
        if (!annotation || annotation.get() == &box) {
            continue;
        }
        CTarnAnnotation& other = *annotation;
        if (IsReportSourceOf(other, CAnnotationChiroAOAFP::kTypeName)) {
            // The value is read only when the direction was taken, so both come from the same
            // line.
            if (TakeSourceDirection(s.afp, other)) {
                s.zv = other.GetValue(image) * 0.5;
            }
        } else if (IsReportSourceOf(other, CAnnotationChiroAO_FCL::kTypeName)) {
            TakeSourceDirection(s.fcl, other);
        } else if (IsReportSourceOf(other, CAnnotationChiroAOAXSP::kTypeName)) {
            if (TakeSourceDirection(s.axsp, other)) {
                s.axspValue = other.GetValue(image);
            }
        } else if (IsReportSourceOf(other, CAnnotationChiroAO_A::kTypeName)) {
            s.a = other.GetValue(image);
        } else if (IsReportSourceOf(other, CAnnotationChiroAO_C::kTypeName)) {
            s.c = other.GetValue(image);
        } else if (IsReportSourceOf(other, CAnnotationChiroAO_CAB::kTypeName)) {
            s.cab = other.GetValue(image);
        }
    }
    return s;
}

// Zero counts as not positive and falls on index 0.
std::size_t PositiveIndex(double x)
{
    return x > 0.0 ? 1 : 0;
}

double Tan(double degrees)
{
    return std::tan(degrees / kDegreesPerRadian);
}

} // namespace

CAnnotationChiroAOOUT::CAnnotationChiroAOOUT() : CChiroReportBox(kTypeName, DisplaySettings().frontalReportFlip) {}

void CAnnotationChiroAOOUT::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawKeptReport(image, canvas, m_reportText, kTitle,
                   [&](const ReportLetters& letters) { return ComposeRows(image, letters); });
}

std::string CAnnotationChiroAOOUT::ComposeRows(CTarnImage& image, const ReportLetters& letters)
{
    const auto& side = letters.side;
    const auto& pa = letters.pa;
    AOSources s = GatherSources(image, *this);
    std::string text;

    const std::vector<AnnotationPtr> horizontal = image.FindAnnotations(CAnnotationChiroAOOUT_V::kTypeName);
    // With several horizontal boxes none is chosen: the warning is printed and preY stays as it
    // was.
    if (horizontal.size() > 1) {
        text += kTooManyHorizontalBoxes;
    } else if (horizontal.size() == 1 && horizontal[0]) {
        const AnnotationResult preY = horizontal[0]->GetResult();
        m_preY = preY.value;
        // An invalid result is copied too, and so clears a preY that was set before.
        m_preYSet = preY.valid;
    }

    // A missing line makes its angles 0 here; the rows below test the optionals and not these
    // zeros.
    const double dev = s.afp ? TAngle(*s.afp).GetDeviation() : 0.0;
    // The angle of the FCL line against the perpendicular of the atlas plane line. An FCL angle of
    // 95 and a deviation of 2 give 95 - 92 = 3, which is side 1.
    const double acdRaw = s.fcl ? TAngle(*s.fcl).GetAngle() - (dev + 90.0) : 0.0;
    const double acd = WrapDegrees(acdRaw);
    const std::size_t acdSide = PositiveIndex(acd);
    const double cspRaw = s.axsp ? TAngle(*s.axsp).GetAngle() - (dev + 90.0) : 0.0;
    const double csp = WrapDegrees(cspRaw);
    // The index runs opposite to PositiveIndex: a csp of 3 is side 0 and one of -3 is side 1.
    // Comparisons with sSide below rely on this.
    const std::size_t cspSide = csp < 0.0 ? 1 : 0;
    const bool frontal = s.afp && s.fcl;

    // The effective atlas angle R on side S, and the CAB-corrected one U on side V.
    double r = acdRaw, u = 0.0;
    std::size_t sSide = acdSide;
    std::optional<std::size_t> vSide;
    if (frontal) {
        if (s.cab) {
            const double c = *s.cab;
            const std::size_t k = letters.SignIndex(c);
            if (k == acdSide) {
                // CAB on the side of the ACD. An acd of 4 with a CAB of 2 keeps r at 4 and gives u
                // = 6; an acd of 2 with a CAB of 3 gives r = 5 and leaves vSide empty, so no cACD
                // row is printed.
                if (std::fabs(acd) >= std::fabs(c)) {
                    r = acd;
                    u = acd + c;
                    vSide = PositiveIndex(WrapDegrees(u));
                } else {
                    r = acd + c;
                    sSide = PositiveIndex(WrapDegrees(r));
                }
            } else {
                u = acd + c;
                vSide = PositiveIndex(WrapDegrees(u));
                // CAB on the other side. An acd of 3 with a CAB of -1 gives u = 2 on the same
                // side, so r stays 3; an acd of 1 with a CAB of -3 gives u = -2, which crosses
                // over, so r becomes -2 and sSide 0.
                if (!(*vSide == acdSide && acd >= WrapDegrees(u))) {
                    r = u;
                    sSide = *vSide;
                }
            }
            if (sSide != acdSide) {
                // The atlas plane value changes side with the atlas angle; a zero stays a plain 0.00.
                s.zv = 0.0 - s.zv;
            }
        }
        text += FormatText("ACD\t: %.2f\xC2\xB0 %s\n", std::fabs(acd), side[acdSide]);
        if (s.cab) {
            // r and u may be unwrapped sums, so they are wrapped at each use.
            text += FormatText("eACD\t: %.2f\xC2\xB0 %s [%.2f %s]\n", std::fabs(WrapDegrees(r)), side[sSide],
                               std::fabs(*s.cab), side[letters.SignIndex(*s.cab)]);
            if (vSide) {
                text += FormatText("cACD\t: %.2f\xC2\xB0 %s\n", std::fabs(WrapDegrees(u)), side[*vSide]);
            }
        }
    }
    // Lengths are millimetres only on an image with a spacing, pixels otherwise.
    const ToolSpacing spacing = ReadToolSpacing(image);
    const char* const unit = LengthUnit(spacing);
    if (s.axsp) {
        const double v = s.axspValue;
        // The angle is three degrees per millimetre: an offset in pixels has none.
        const std::string degrees =
            spacing.known ? FormatText(" / %.2f\xC2\xB0", std::fabs(kDegreesPerAxisMillimetre * v)) : std::string();
        // An offset of -1.5 mm prints as 1.50 and 4.50 degrees, with side[0] carrying the sign.
        text += FormatText("AXSP\t: %.2f%s%s %s\n", std::fabs(v), unit, degrees.c_str(), side[PositiveIndex(v)]);
    }
    // Without the atlas plane line csp would be measured against a deviation of 0, so the row
    // needs both lines.
    if (s.afp && s.axsp) {
        text += FormatText("CSP\t: %.2f\xC2\xB0 %s\n", std::fabs(csp), side[cspSide]);
    }
    text += kRuleLine;
    if (s.afp) {
        // Doubling zv restores the line's full value: a value of 5 shows as 2.50 degrees and 5.00
        // in the length unit.
        text += FormatText("AFP\t: %.2f\xC2\xB0 (%.2f%s) [%.2f\xC2\xB0]\n", s.zv, std::fabs(2.0 * s.zv), unit, dev);
    }

    // C and A read from XML may be negative, which leaves the C/A angle without a value: the rows that need it
    // are left out rather than printed as "nan", and C and A show on their own rows.
    std::optional<double> ca;
    if (s.c && s.a) {
        // A = 2 and C = 1 give 1 / 4 = 0.25 and an angle of 14.48 degrees. The added 1 keeps the
        // divisor from being 0 when both readings are 0.
        const double ratio = (*s.a - *s.c) / (*s.a + *s.c + 1.0);
        // A and C that add up to -1 make the divisor 0, and asin has no value beyond 1 in size.
        if (std::isfinite(ratio) && std::fabs(ratio) <= 1.0) {
            ca = WrapDegrees(std::asin(ratio) * kDegreesPerRadian);
            text += FormatText("C/A\t: [%.2f/%.2f] %.2f\xC2\xB0\n", *s.c, *s.a, *ca);
        }
    }
    if (s.c && !ca) {
        text += FormatText("C\t: %.2f\n", *s.c);
    }
    if (s.a && !ca) {
        text += FormatText("A\t: %.2f\n", *s.a);
    }

    const bool complete = frontal && s.axsp;
    double ac = 0.0;
    std::size_t acSide = sSide;
    if (complete) {
        const double rr = std::fabs(WrapDegrees(r));
        const double w = std::fabs(csp);
        if (cspSide == sSide) {
            // On a shared side the axis angle is taken off the atlas angle, and the result may be
            // negative: 2 and 3 give -1, still shown with the atlas side.
            ac = rr - w;
        } else {
            // On opposite sides the larger angle wins and brings its side; a tie goes to the atlas
            // side.
            ac = rr > w ? rr : w;
            acSide = ac == rr ? sSide : cspSide;
        }
        text += FormatText("A/C\t: %.2f\xC2\xB0 %s\n", ac, side[acSide]);
    }

    // The 0 for an unset preY reaches no row, as j and frontBack are printed only when preY is
    // set.
    const std::size_t j = m_preYSet ? letters.SignIndex(m_preY) : 0;
    const char* frontBack = pa[j == sSide ? 1 : 0];
    if (complete && ca) {
        text += kRuleLine;
        // A signed sum: 2.00 + 1.50 + 3.00 gives 6.50 degrees, printed with 3.94 inches.
        const double hf = *ca + s.zv + ac;
        text += FormatText("Height Factor\t: %.2f  %s (%.2f)\n", hf, side[sSide], hf * kInchesPerDegree);
        if (m_preYSet) {
            text += FormatText("AHRy\t: %.2f  %s\n", std::fabs(m_preY), frontBack);
            // A Height Factor whose tangent is 0 leaves the rotations undefined: their rows are left out.
            const double t = Tan(m_preY) / Tan(hf);
            // Joins both tilts: a preY of 3 and a Height Factor of 4 give t = 0.749, a Z of 4.99
            // and an X of 36.85 degrees.
            const double zr = std::atan(std::sqrt(t * t + 1.0) * Tan(hf)) * kDegreesPerRadian;
            const double xr = std::atan(-Tan(m_preY) / Tan(hf)) * kDegreesPerRadian;
            // t needs its own test: when it is infinite, the arctangent for X is still a finite 90
            // degrees.
            if (std::isfinite(t) && std::isfinite(zr) && std::isfinite(xr)) {
                text += kRuleLine;
                text +=
                    FormatText("Z\t: %.2f  %s (%.2f)\n", std::fabs(zr), side[sSide], std::fabs(zr * kInchesPerDegree));
                text += FormatText("X\t: %.2f  %s\n", std::fabs(xr), frontBack);
            }
        }
    } else if (m_preYSet) {
        text += FormatText("preY\t: %.2f  %s\n", std::fabs(m_preY), side[j]);
    }

    if (complete) {
        // The lean of the FCL line on its own, without the atlas plane line's deviation.
        const double e = TAngle(TAngle(*s.fcl).GetAngle() - 90.0).GetDeviation();
        const std::optional<int> n = TruncToInt(csp * 100.0);
        int type = 0;
        // Truncating hundredths treats a csp such as 0.004 or -0.009 as none. This is tested
        // first, so it outranks the side comparisons.
        if (n && *n == 0) {
            type = 3;
        } else if (acdSide == acSide) {
            type = 2;
        } else if (PositiveIndex(e) == acdSide) {
            type = 4;
        }
        // Type 0 means that no case matched, and no row is printed.
        if (type != 0) {
            text += kRuleLine;
            text += FormatText("BASIC TYPE %d\n", type);
        }
    }
    return text;
}

bool CAnnotationChiroAOOUT::OnLButtonDblClk(CTarnImage&, POINT)
{
    CChiroAOOUTDlg dialog(std::string("preY"));
    dialog.value = m_preYSet ? m_preY : 0.0;
    dialog.overridden = m_preYSet;
    // Any answer but Ok leaves preY untouched.
    if (AnnotationUi().DoModal(dialog) != DialogResult::Ok) {
        return false;
    }
    LogMessage("DEBUG: ChiroAOOUT OK %d", dialog.overridden ? 1 : 0);
    LogMessage("DEBUG: ChiroAOOUT OK %.2f", dialog.value);
    LogMessage("DEBUG: IDC_EDIT7 %d", CChiroAOOUTDlg::kValueEdit);
    m_preYSet = dialog.overridden;
    // Clearing also resets the number, so PreY() gives 0 after the override is switched off.
    m_preY = m_preYSet ? dialog.value : 0.0;
    return true;
}

void CAnnotationChiroAOOUT::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    // Both margins grow with the pen: a width of 1 makes w 3, and the margins 7.5 and 11.
    const double w = GetPenWidth(image, m_textMode) + 2.0;
    ExcludeReportBoxFromRegion(image, region, *this, m_box.current, 2.5 * w, int(2.0 * w + 5.0));
}

int CAnnotationChiroAOOUT::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& e) {
        AddFlipXml(e, m_flip);
        // Writing nothing for an unset preY keeps it from reading back as a measured 0.
        if (m_preYSet) {
            AddXmlValueChild(e, "prey", FormatText("%f", m_preY));
        }
    });
}

int CAnnotationChiroAOOUT::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        ReadFlipXml(e, m_flip);
        // Without a usable "prey" both the number and its flag keep their present state.
        if (const std::optional<double> value = XmlMeasurementChild(e, "prey", kDegreesRange)) {
            m_preY = *value;
            m_preYSet = true;
        }
    });
}

} // namespace mervok::tarn::annotation
