/*
 * Composes the two text boxes of the ORTHO report from angles and values already present on other
 * annotations. GatherSources makes one pass over the image's annotations and FindStudyShots looks
 * up the vertex shot and S-line; ComposeRows then works only on those two snapshots. A missing
 * source drops the rows that depend on it, while the second box's main listing needs five sources
 * at once. Tilts are carried as a magnitude plus a side index of 0 or 1, and comparing those
 * indices decides signs, the type number and the settings. Each composition also refreshes the C
 * and atlas tilt results that the getters return.
 */
#include "annotation/chiro/uc/AnnotationChiroORTHOOUT.h"

#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/chiro/common/ChiroValueHolders.h"
#include "annotation/chiro/nucca/AnnotationChiroNUCCACONTACT.h"
#include "annotation/chiro/nucca/NuccaLines.h"
#include "annotation/chiro/uc/AnnotationChiroORTHOLA.h"
#include "annotation/chiro/uc/AnnotationChiroUCSLINE.h"
#include "annotation/chiro/uc/OrthoVertexTools.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/Angle.h"

#include <cmath>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kTitle = "\n\tORTHO\t\n";
constexpr const char* kRuleLine = "-----------------------\n";
// Must stay equal to CAnnotationChiroORTHOPL::kTypeName. If the two differ, no PL line is gathered
// and every row that needs one disappears.
constexpr const char* kOrthoPLType = "TA_ANNO_CHIRO_ORTHO_PL";
constexpr double kPi = 3.141592653589793;
constexpr double kMillimetresPerInch = 25.4;

// What the report reads from the image's other annotations; later annotations of a kind replace earlier ones.
struct OrthoSources {
    // Set only together with pl, so wherever pl is present this can be read without a check of its
    // own.
    std::optional<double> plValue;
    std::optional<TAngle> pl;
    std::optional<TAngle> fcl;
    std::optional<TAngle> la;
    // Has meaning only while la is set; the 0.0 is a filler, not a measured offset.
    double laValue = 0.0;
    std::optional<double> c;
    std::optional<double> a;
    std::optional<TAngle> iml;
    std::optional<double> contact;
};

// The line's angle when the source has a direction; a line without one is no source, and the value read
// with it is not taken either.
bool TakeLineAngle(std::optional<TAngle>& angle, const CTarnAnnotation& source)
{
    const std::optional<CVector3> direction = SourceDirection(source);
    if (!direction) {
        return false;
    }
    angle = TAngle(*direction);
    return true;
}

// An optional stays empty when no usable annotation of its kind is found, and that emptiness is
// what ComposeRows tests. A later line without a direction leaves the earlier line's angle and
// value in place as a pair.
OrthoSources GatherSources(CTarnImage& image, const CTarnAnnotation& box)
{
    OrthoSources s;
    for (const auto& [key, annotation] : image.GetAnnotations()) {
        if (!annotation || annotation.get() == &box) {
            continue;
        }
        CTarnAnnotation& other = *annotation;
        if (IsReportSourceOf(other, kOrthoPLType)) {
            if (TakeLineAngle(s.pl, other)) {
                s.plValue = other.GetValue(image);
            }
        } else if (IsReportSourceOf(other, CAnnotationChiroAO_FCL::kTypeName)) {
            TakeLineAngle(s.fcl, other);
        } else if (IsReportSourceOf(other, CAnnotationChiroORTHOLA::kTypeName)) {
            if (TakeLineAngle(s.la, other)) {
                s.laValue = other.GetValue(image);
            }
        } else if (IsReportSourceOf(other, CAnnotationChiroNUCCA_C::kTypeName)) {
            s.c = other.GetValue(image);
        } else if (IsReportSourceOf(other, CAnnotationChiroNUCCA_A::kTypeName)) {
            s.a = other.GetValue(image);
        } else if (IsReportSourceOf(other, CAnnotationChiroNUCCAIML::kTypeName)) {
            TakeLineAngle(s.iml, other);
        } else if (IsReportSourceOf(other, CAnnotationChiroNUCCACONTACT::kTypeName)) {
            s.contact = other.GetContactOffset(image);
        }
    }
    return s;
}

// The study's vertex shot and S-line as the listing's HF row prints them, and the note that ends the first box.
struct StudyShots {
    AnnotationResult vertexValue;
    AnnotationTextResult vertexSide;
    std::string sLineName;
    std::string note;
};

// The vertex value and side stay invalid unless exactly one vertex shot is found, so an ambiguous
// study never feeds the HF row. There is room for one note: too many S-lines overwrites a vertex
// note, while having no S-line is not reported.
StudyShots FindStudyShots(CTarnImage& image)
{
    StudyShots shots;
    const std::vector<AnnotationPtr> vertices = image.FindAnnotations(CAnnotationChiroORTHOVERTEX::kTypeName);
    if (vertices.size() > 1) {
        shots.note = "Too Many Analyzed Vertex Shots !!!\n";
    } else if (vertices.empty()) {
        shots.note = "No Analyzed Vertex Shot !!!\n";
    } else if (const auto* vertex = dynamic_cast<const CAnnotationChiroORTHOVERTEX*>(vertices.front().get())) {
        shots.vertexValue = vertex->GetVertexValue();
        shots.vertexSide = vertex->GetSide();
    }
    const std::vector<AnnotationPtr> sLines = image.FindAnnotations(CAnnotationChiroUCSLINE::kTypeName);
    if (sLines.size() > 1) {
        shots.note = "Too Many S-Lines found in study !!!\n";
    } else if (sLines.size() == 1) {
        if (const auto* sLine = dynamic_cast<const CAnnotationChiroUCSLINE*>(sLines.front().get())) {
            shots.sLineName = sLine->GetSLineName();
        }
    }
    return shots;
}

// A missing angle counts as even, the same as quadrant 0 or 2.
int QuadrantParity(const std::optional<TAngle>& angle)
{
    return angle ? int(angle->GetQuadrantCount()) % 2 : 0;
}

} // namespace

// Shifts by half a step in the direction of the sign and then cuts off: 0.30 becomes 1.2 + 0.5 =
// 1.7, cut to 1, so 0.25; -0.375 becomes -1.5 - 0.5 = -2, so -0.50.
double RoundToQuarter(double x)
{
    const double s = 4.0 * x > 0.0 ? 1.0 : -1.0;
    // Adding +0.0 turns a rounded -0 into +0, so that a zero correction prints as +0.00.
    return std::trunc(4.0 * x + 0.5 * s) * 0.25 + 0.0;
}

CAnnotationChiroORTHOOUT::CAnnotationChiroORTHOOUT()
    : CChiroTwoBoxReport(kTypeName, kTitle, DisplaySettings().vertexReportFlip, Outline::WhileHovered)
{}

// The steps build on one another: the atlas tilt and its side feed OD and SP, and all three feed
// the type and settings in the second box. Without a PL and an FCL the tilt stays 0 with side 0,
// and the OD and SP rows are still computed from that.
TwoBoxRows CAnnotationChiroORTHOOUT::ComposeRows(CTarnImage& image, const TwoBoxStart& start)
{
    const auto& side = start.letters.side;
    // Index 2 is the empty letter of a direction too close to the vertical to have a side.
    const auto letter = [&](int index) { return index == 2 ? "" : side[index == 1 ? 1 : 0]; };
    const bool yFlip = start.upsideDown;
    const OrthoSources s = GatherSources(image, *this);
    const StudyShots shots = FindStudyShots(image);
    // Only what this composition found is handed to the vertex shot: a deleted source takes its value along.
    m_c = s.c ? AnnotationResult{*s.c, true} : AnnotationResult{};
    m_at = {};
    m_atSide = {};

    TwoBoxRows rows;
    std::string& first = rows.first;
    const double devPL = s.pl ? s.pl->GetDeviation() : 0.0;
    double at = 0.0;
    int atSide = 0, fclSide = 0;
    if (s.pl && s.fcl) {
        // The FCL is measured against the perpendicular of the PL. With the FCL at 93 degrees and
        // a PL deviation of 1, at is 93 - 91 = 2 on side 1, while f, taken against the plain
        // vertical, is 3.
        at = WrapDegrees(s.fcl->GetAngle() - (devPL + 90.0));
        atSide = at > 0.0 ? 1 : 0;
        const double f = WrapDegrees(s.fcl->GetAngle() - 90.0);
        fclSide = f > 0.0 ? 1 : 0;
        m_at = {std::fabs(at), true};
        m_atSide = {letter(atSide), true};
        first += FormatText("AT: %s%.2f\xC2\xB0 (%s%.2f\xC2\xB0)\n", letter(atSide), std::fabs(at),
                            letter(std::fabs(f) < 0.02 ? 2 : fclSide), std::fabs(f));
    }

    double r = 0.0, od = 0.0;
    int laNeg = 0, odSide = atSide;
    if (s.pl && s.la) {
        r = WrapDegrees(s.la->GetAngle() - (devPL + 90.0));
        laNeg = r < 0.0 ? 1 : 0;
        // laNeg marks a negative r and atSide a positive tilt, so equal indices mean that the two
        // lean opposite ways and the odontoid share is subtracted. Each full 3 degrees of r counts
        // as one: at = 2 and r = -10 give 2 - 3 = -1, which moves OD to the other side and prints
        // 1.00.
        const double sign = laNeg == atSide ? -1.0 : 1.0;
        od = sign * std::trunc(std::fabs(r) / 3.0) + std::fabs(at);
        odSide = od < 0.0 ? 1 - atSide : atSide;
        first += FormatText("OD: %s%.2f\n", letter(yFlip ? 1 - odSide : odSide), std::fabs(od));
    }

    int spSide = atSide;
    if (s.la) {
        const int laPos = s.laValue > 0.0 ? 1 : 0;
        if (s.c) {
            // Half of C in radians, times 25.4, times the LA offset. A C of 4 and an offset of 5
            // give 0.0349 * 25.4 * 5, about 4.43.
            const double m = std::fabs(*s.c * 0.5 * kPi / 180.0 * kMillimetresPerInch * s.laValue);
            const bool added = yFlip ? !(s.laValue > 0.0) : laPos == atSide;
            double sp = 0.0;
            if (added) {
                sp = std::fabs(at) + m;
            } else if (std::fabs(at) >= m) {
                sp = std::fabs(at) - m;
            } else {
                // The opposing share outweighs the tilt, so the result changes side: a tilt of 2
                // against 4.43 leaves 2.43 on the other side. This changed spSide also enters the
                // type number below.
                sp = m - std::fabs(at);
                spSide = 1 - atSide;
            }
            first += FormatText("SP: %s%.2f  (%.2f\xC2\xB0) \n", letter(spSide), std::fabs(sp), m);
        } else {
            first += FormatText("SP: %s%.2f%s\n", letter(yFlip ? 1 - laPos : laPos), std::fabs(s.laValue),
                                LengthUnit(ReadToolSpacing(image)));
        }
    }
    // Tests the same sources as the OD block but stands apart from it, because rows are appended
    // in print order and SP belongs between them.
    if (s.pl && s.la) {
        const double v = s.la->GetAngle() - 90.0;
        first += FormatText("LA: %s%.2f\xC2\xB0 (%s%.2f\xC2\xB0) \n", letter(laNeg), std::fabs(r),
                            letter(v > 0.0 ? 1 : 0), std::fabs(v));
    }
    if (s.c && s.a) {
        first += FormatText("C:  %5.2f  A: %.2f\n", *s.c, *s.a);
    } else if (s.c) {
        first += FormatText("C:  %5.2f\n", *s.c);
    } else if (s.a) {
        first += FormatText("A:  %5.2f\n", *s.a);
    }
    // The PL tilt counts against the atlas when the PL and the FCL lie in quadrants of different parity and
    // the tilts point the same way.
    const bool plAgainst = QuadrantParity(s.pl) != QuadrantParity(s.fcl) && atSide == fclSide;
    if (s.pl) {
        double d = std::fabs(devPL);
        if (plAgainst && s.fcl && s.fcl->GetDeviation() != 0.0) {
            d = -d;
        }
        // Less than a hundredth of a degree counts as zero, which also keeps a negated tiny tilt
        // from printing as -0.00.
        if (std::trunc(100.0 * d) == 0.0) {
            d = 0.0;
        }
        // Each 2.4 degrees make three sixteenths, so 2.4 prints as +3.0/16".
        first += FormatText("PL: %+.1f/16\" (%+.2f\xC2\xB0)\n", d / 2.4 * 3.0, d);
    }
    if (s.iml && s.fcl) {
        const double devIML = s.iml->GetDeviation();
        const double e = WrapDegrees(s.fcl->GetAngle() - (devIML + 90.0));
        // The side comes from the IML's own deviation, not from the sign of e, which is printed
        // only as a magnitude.
        first += FormatText("IML: %s%.2f\xC2\xB0\n", letter(devIML < 0.0 ? 1 : 0), std::fabs(e));
    }
    first += shots.note;

    std::string& second = rows.second;
    if (s.pl && s.la && s.c && s.a && s.fcl) {
        // For example, a tilt on side 1 with SP still on side 1 and a negative r (laNeg 1) is type
        // 3; had SP changed side, it would be type 4.
        const int type = atSide == spSide ? (atSide == laNeg ? 3 : 1) : (atSide == laNeg ? 4 : 2);
        second += FormatText("\tTYPE %d\n", type);
        second += kRuleLine;
        double plIn = std::fabs(*s.plValue);
        if (plAgainst) {
            plIn = -plIn;
        }
        if (std::trunc(100.0 * plIn) == 0.0) {
            plIn = 0.0;
        }
        plIn = RoundToQuarter(plIn);
        second += FormatText("PL  : %+.2f\"\n", plIn);
        // A is rounded up and C down before halving the difference: A 3.2 and C 1.7 give (4 - 1) /
        // 2 = 1.50.
        const double ca = RoundToQuarter((std::ceil(*s.a) - std::floor(*s.c)) * 0.5);
        second += FormatText("C/A : %+.2f\"\n", ca);
        // Every branch turns the degrees into quarter inches alike; the one where the odontoid exceeds the
        // tilt on the same side is scaled the same way, or it would print four times its setting.
        double aod = 0.0;
        // OD on the other side adds both magnitudes: at = 2 and od = -1 give -(2 + 1) / 4 = -0.75.
        // The other two branches both amount to (|od| - |at|) / 4, so the signed comparison
        // between them does not alter the result.
        if (odSide != atSide) {
            aod = RoundToQuarter(-(std::fabs(at) + std::fabs(od)) * 0.25);
        } else if (at < od) {
            aod = RoundToQuarter((std::fabs(od) - std::fabs(at)) * 0.25);
        } else {
            aod = RoundToQuarter(-(std::fabs(at) - std::fabs(od)) * 0.25);
        }
        second += FormatText("A/OD: %+.2f\"\n", aod);
        double g = std::fabs(std::fabs(r) - std::fabs(at));
        // Negative only when r leans against the tilt and is the larger: at = 2 and r = -10 give g
        // = -8 and a setting of -2.00.
        if (laNeg == atSide && std::fabs(r) > std::fabs(at)) {
            g = -g;
        }
        const double ang = RoundToQuarter(0.25 * g);
        second += FormatText("ANG : %+.2f\"\n", ang);
        second += kRuleLine;
        // Sums the settings after rounding, so HF agrees with the printed rows: -0.75 + 0.50 +
        // 1.50 - 2.00 = -0.75.
        const double hf = aod + plIn + ca + ang;
        if (shots.vertexValue.valid && shots.vertexSide.valid) {
            const double v = shots.vertexValue.value;
            second += FormatText("HF  : %+.2f\" (%s%.2f\xC2\xB0) %s\n", hf, shots.vertexSide.text.c_str(), v,
                                 shots.sLineName.c_str());
            // Squaring drops the sign of HF. With hf = -0.75 and v = 3 the root is 3.09, the ratio
            // 0.155 and the setting about 8.89 degrees.
            const double ratio = std::sqrt(hf * hf + v * v) / 20.0;
            // Beyond 20 the instrument has no setting: the arcsine is undefined.
            if (ratio <= 1.0) {
                const double pi = double(std::acos(-1.0f));
                second += FormatText("Inst. Setting: %.2f\xC2\xB0\n", std::asin(ratio) * 180.0 / pi);
            } else {
                second += "Inst. Setting: n/a\n";
            }
        } else {
            second += FormatText("HF  : %+.2f\" \n", hf);
        }
        second += kRuleLine;
    }
    // Independent of the five sources above, so the second box may hold this row alone.
    if (s.contact) {
        second += FormatText("CONTACT:  %.2f\"\n", ContactInches(*s.contact));
    }
    return rows;
}

int CAnnotationChiroORTHOOUT::ToXML(xmlcc::ElementPtr& element)
{
    // Only the flip is added here. The C and tilt results are not written, so after loading they
    // have to come from a new composition.
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& e) { AddFlipXml(e, m_flip); });
}

int CAnnotationChiroORTHOOUT::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) { ReadFlipXml(e, m_flip); });
}

} // namespace mervok::tarn::annotation
