/*
 * Composes the vertex report as one text from three entered values and the image's VFL and VSP
 * lines. Drawing passes the composition on as a callback, which looks the lines up again and
 * prints the rows whose inputs are present, so no report text is stored. LAT, C and AT each carry
 * a flag, set by the dialog or by reading XML, that controls both the rows and what is saved.
 */
#include "annotation/chiro/nucca/AnnotationChiroNUCCAOUT_V.h"

#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/chiro/nucca/NuccaAtlasSize.h"
#include "annotation/chiro/nucca/NuccaVertexTools.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/dialogs/AnnotationUi.h"
#include "annotation/framework/dialogs/ChiroReportDialogs.h"
#include "annotation/geometry/Angle.h"
#include "common/TarnException.h"

#include <cmath>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kTitle = "\n\tNUCCA (Vertex)\t\n---------------------------\n";

// The VSP is kept as an annotation too, because the SP row asks it for its measured value; vsp and
// vspDirection are set together and belong to the same line.
struct VertexSources {
    std::optional<CVector3> vfl;
    AnnotationPtr vsp;
    std::optional<CVector3> vspDirection;
};

// The last VFL and VSP lines of the image's list, found by type or alias; a line without a direction is no
// source.
VertexSources FindSources(CTarnImage& image, const CTarnAnnotation& box)
{
    VertexSources sources;
    for (const auto& entry : image.GetAnnotations()) {
        const AnnotationPtr& annotation = entry.second;
        if (!annotation || annotation.get() == &box) {
            continue;
        }
        if (IsReportSourceOf(*annotation, CAnnotationChiroNUCCAVFL::kTypeName)) {
            TakeSourceDirection(sources.vfl, *annotation);
        }
        // The type test must come first, so that only a VSP can supply the direction. The
        // annotation is taken only if a direction was found, which leaves an earlier usable VSP in
        // place.
        if (IsReportSourceOf(*annotation, CAnnotationChiroNUCCAVSP::kTypeName) &&
            TakeSourceDirection(sources.vspDirection, *annotation)) {
            sources.vsp = annotation;
        }
    }
    return sources;
}

} // namespace

CAnnotationChiroNUCCAOUT_V::CAnnotationChiroNUCCAOUT_V()
    : CChiroReportBox(kTypeName, DisplaySettings().vertexReportFlip)
{}

bool CAnnotationChiroNUCCAOUT_V::OnLButtonDblClk(CTarnImage&, POINT)
{
    try {
        CChiroNUCCAOUTVDlg dialog;
        // Only values entered before are preset; otherwise the dialog keeps its own defaults.
        if (m_latSet) {
            dialog.text = m_lat;
        }
        if (m_cSet) {
            dialog.valueB = m_c;
        }
        if (m_atSet) {
            dialog.valueA = m_at;
        }
        if (AnnotationUi().DoModal(dialog) == DialogResult::Ok) {
            m_lat = dialog.text;
            m_c = dialog.valueB;
            m_at = dialog.valueA;
            // OK marks all three as entered, even a field the user left alone, so their rows
            // appear and all three are saved.
            m_latSet = m_cSet = m_atSet = true;
        }
    } catch (...) {
        LogCurrentException();
    }
    return true;
}

std::string CAnnotationChiroNUCCAOUT_V::ComposeReport(CTarnImage& image) const
{
    const ViewOrientation view = ProbeViewOrientation(image);
    // Without the flip s0 is R and s1 is L; the header, the LAT comparison and the SP side all use
    // this pair, so the flip changes them together.
    const char* s0 = m_flip ? "L" : "R";
    const char* s1 = m_flip ? "R" : "L";
    std::string text = std::string(view.dx <= 0 ? s1 : s0) + kTitle;

    const VertexSources sources = FindSources(image, *this);
    // Prints the whole part of C, the same part that selects the divisor: 4.6 shows as 4.
    const int c = TruncToInt(std::floor(m_c)).value_or(0);
    if (m_latSet) {
        text += FormatText("LAT: %s\n", m_lat.c_str());
    }
    if (m_cSet) {
        text += FormatText("C: %d\n", c);
    }
    if (sources.vfl && m_latSet) {
        // Without a VSP the angle is measured from the level.
        const TAngle v = sources.vspDirection ? TAngle(*sources.vspDirection) : TAngle(0.0);
        const TAngle f(*sources.vfl);
        // With no VSP and a VFL deviation of 2, t is built from 0 - (2 + 90) = -92 degrees.
        const TAngle t(v.GetAngle() - (f.GetDeviation() + 90.0));
        const bool match = m_lat == s1;
        // LAT must equal s1 exactly to match; any other text counts as the opposite side. A
        // view.dy of 0 makes groupX false either way.
        const bool groupX = (match && view.dy < 0) || (!match && view.dy > 0);
        const bool evenQuadrant = t.GetQuadrantCount() == 0.0 || t.GetQuadrantCount() == 2.0;
        // The letter is A when both flags agree: a matching LAT with view.dy below 0 and quadrant
        // count 0 gives A, and quadrant count 1 gives P.
        const char* letter = groupX == evenQuadrant ? "A" : "P";
        text += FormatText("%sT %s %.2f\xC2\xB0\n", m_lat.c_str(), letter, std::abs(t.GetDeviation()));
    }
    if (m_cSet && sources.vsp) {
        // The VSP measures in pixels on an image without a spacing; the row then says so.
        const double value = sources.vsp->GetValue(image);
        const char* side = value > 0.0 ? s1 : s0;
        // AT is added only when LAT differs from the SP side. Unflipped, with C = 4.6, a value of
        // -3, LAT L and AT 1.5, the side is R and the row shows 1.5 + 3 / 0.773 = 5.38, with 3.00
        // in the bracket.
        const double extra = m_atSet && m_lat != side ? m_at : 0.0;
        text += FormatText("SP%s %.2f (%.2f%s)\n", side, extra + std::abs(value / AtlasSizeDivisor(m_c)),
                           std::abs(value), LengthUnit(ReadToolSpacing(image)));
    }
    return text;
}

void CAnnotationChiroNUCCAOUT_V::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawFrame(image, canvas, [&](const std::vector<POINT>&) { return ComposeReport(image); });
}

void CAnnotationChiroNUCCAOUT_V::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        if (screen.empty() || IsRectEmpty(m_box.current)) {
            region.MakeEmpty();
            return;
        }
        const double w = GetPenWidth(image, m_textMode) + 2.0;
        const RECT& box = m_box.current;
        // The margin is 2w on every side, hence 4w on each dimension. A pen width of 1 gives w =
        // 3, so a 100 by 50 box becomes 112 by 62, starting 6 to the left and above.
        region.Exclude(graphics::RectF(screen[0].x - 2.0 * w, screen[0].y - 2.0 * w, double(box.Width()) + 4.0 * w,
                                       double(box.Height()) + 4.0 * w));
    });
}

int CAnnotationChiroNUCCAOUT_V::ToXML(xmlcc::ElementPtr& element)
{
    try {
        if (CTarnAnnotation::ToXML(element) == 0) {
            // Throwing sends a failed base conversion through the same logging and 0 result as any
            // other error, before this class adds its own children.
            throw Exception("unable to convert annotation to XML");
        }
        AddFlipXml(element, m_flip);
        if (m_latSet) {
            AddXmlValueChild(element, "LAT", m_lat);
        }
        if (m_cSet) {
            AddXmlValueChild(element, "C", FormatText("%f", m_c));
        }
        if (m_atSet) {
            AddXmlValueChild(element, "AT", FormatText("%f", m_at));
        }
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CAnnotationChiroNUCCAOUT_V::FromXML(xmlcc::ElementPtr element)
{
    try {
        if (element) {
            // The report's own values are read before the base form; a null element skips them and
            // goes straight to the base, whose result is returned.
            ReadFlipXml(*element, m_flip);
            if (std::optional<std::string> lat = XmlValueChild(*element, "LAT")) {
                m_lat = std::move(*lat);
                m_latSet = true;
            }
            // C is the atlas reading in inches, AT an angle; text without a number reads as atof reads it.
            const auto readNumber = [&](const char* name, const MeasurementRange& range, double& value, bool& set) {
                // An absent child leaves both value and flag as they were.
                if (const std::optional<double> read = XmlMeasurementChild(*element, name, range, 0.0)) {
                    value = *read;
                    set = true;
                }
            };
            readNumber("C", kInchesRange, m_c, m_cSet);
            readNumber("AT", kDegreesRange, m_at, m_atSet);
        }
        return CTarnAnnotation::FromXML(element);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

} // namespace mervok::tarn::annotation
