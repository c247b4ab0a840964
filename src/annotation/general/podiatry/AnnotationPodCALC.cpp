/*
 * Composes a text report from the points of other tools and shows it at a single clicked point.
 * Each drawing calls ComposeReport, which looks the tools up in the image again, so the report
 * follows their changes without being told. A missing tool only leaves its rows out. Draw also
 * records the box of the text for the image, and HitTest and AddUpdateRegion work from that
 * record, so they reflect the last drawing there.
 */
#include "annotation/general/podiatry/AnnotationPodCALC.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/podiatry/AnnotationPodCalTal.h"
#include "annotation/general/podiatry/AnnotationPodFF.h"
#include "annotation/general/podiatry/AnnotationPodLT.h"
#include "annotation/general/podiatry/AnnotationPodMPAR.h"
#include "annotation/general/podiatry/AnnotationPodTaloCalc.h"
#include "annotation/general/podiatry/PodiatryGeometry.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr const char* kHeader = "\tPODIATRY\t\n----------------------------------------------\n";
// The text box reaches this many pixels beyond the text on each side.
constexpr int kBoxMargin = 5;

// Angles from 110 degrees on are read as their supplement.
double FoldAt110(double a)
{
    // 80 stays 80, while 110 becomes 70 and 170 becomes 10.
    return a < 110.0 ? a : 180.0 - a;
}

// The deviation from a right angle.
double FoldAt90(double a)
{
    // 85 and 95 both give 5, so the side of the deviation is lost.
    return std::fabs(a - 90.0);
}

void AppendRow(std::string& text, const char* format, double value)
{
    text += FormatText(format, value);
}

} // namespace

int CAnnotationPodCALC::HitTest(CTarnImage& image, POINT screenPoint)
{
    if (const RECT* box = FindLabelRect(image); box && PtInRect(*box, screenPoint)) {
        return 1;
    }
    return CTarnAnnotation::HitTest(image, screenPoint);
}

bool CAnnotationPodCALC::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    PlaceSingleClick(*this, image, screenPoint);
    return true;
}

const RECT* CAnnotationPodCALC::FindLabelRect(const CTarnImage& image) const
{
    // The image's address serves only as a key. The returned pointer leads into the map, whose
    // entries stay put when others are added; the next drawing on the same image overwrites the
    // box it points to.
    const auto it = m_labelRects.find(&image);
    return it == m_labelRects.end() ? nullptr : &it->second;
}

std::string CAnnotationPodCALC::ComposeReport(CTarnImage& image) const
{
    std::string text = kHeader;
    const AnnotationPtr lt = LastCompleteSource(image, *this, CAnnotationPodLT::kTypeName, CAnnotationPodLT::kPoints);
    const AnnotationPtr ff = LastCompleteSource(image, *this, CAnnotationPodFF::kTypeName, CAnnotationPodFF::kPoints);
    const AnnotationPtr mpar =
        LastCompleteSource(image, *this, CAnnotationPodMPAR::kTypeName, CAnnotationPodMPAR::kPoints);
    const AnnotationPtr taloCalc =
        LastCompleteSource(image, *this, CAnnotationPodTaloCalc::kTypeName, CAnnotationPodTaloCalc::kPoints);

    // The rows for lt and mpar sit inside this branch, so without ff neither of them prints
    // anything. The indices go up to f[19], which the point count asked for in the lookup has to
    // cover.
    if (ff) {
        const std::vector<POINT>& f = ff->GetPoints();
        const CVector3 v1 = PairAxis(f[0], f[1], f[2], f[3]);
        const CVector3 v2 = PairAxis(f[4], f[5], f[6], f[7]);
        const CVector3 v3 = UnitBetween(f[8], f[9]);
        const CVector3 v4 = UnitBetween(f[10], f[11]);
        const CVector3 v5 = PairAxis(f[12], f[13], f[14], f[15]);
        const CVector3 v6 = PairAxis(f[16], f[17], f[18], f[19]);
        // Kept in a variable because the total adductory angle adds it to the adductus: 10 and 15
        // give 25. An axis angle of 170 enters as 10.
        const double intermetatarsal = FoldAt110(AxisAngle(v5, v6));
        AppendRow(text, "Hallux Interphalangeus\t: %.2f\u00B0\n", FoldAt110(AxisAngle(v1, v2)));
        AppendRow(text, "Hallux Abductus\t\t: %.2f\u00B0\n", FoldAt110(AxisAngle(v2, v5)));
        AppendRow(text, "First Intermetatarsal\t: %.2f\u00B0\n", intermetatarsal);
        AppendRow(text, "P.A.S.A.\t\t\t: %.2f\u00B0\n", FoldAt90(AxisAngle(v4, v5)));
        AppendRow(text, "D.A.S.A.\t\t\t: %.2f\u00B0\n", FoldAt90(AxisAngle(v2, v3)));
        if (lt) {
            const std::vector<POINT>& l = lt->GetPoints();
            const double adductus = FoldAt90(AxisAngle(v6, PairAxis(l[0], l[1], l[2], l[3])));
            AppendRow(text, "Metatarsus Adductus\t: %.2f\u00B0\n", adductus);
            AppendRow(text, "Total Adductory Angle\t: %.2f\u00B0\n", adductus + intermetatarsal);
        }
        if (mpar) {
            const std::vector<POINT>& m = mpar->GetPoints();
            // Both directions start at m[1], so this is the angle at that point. It is not folded:
            // 140 prints as 140.00.
            AppendRow(text, "Metatarsal Parabola\t\t: %.2f\u00B0\n",
                      AxisAngle(UnitBetween(m[1], m[2]), UnitBetween(m[1], m[0])));
            // The two metatarsal axes through the first point of each bone meet at the crossing the
            // protrusion is measured from.
            const std::optional<POINT> crossing = RoundCrossing(IntersectRays(f[12], v5, f[16], v6));
            double d0 = 0.0, d1 = 0.0;
            // The row needs the crossing and both distances. The difference keeps its sign: 62.5
            // mm for m[0] and 60 mm for m[1] print 2.50, the reverse prints -2.50.
            if (crossing && image.GetDistance(m[0], *crossing, d0) && image.GetDistance(m[1], *crossing, d1)) {
                AppendRow(text, "Metatarsal Protrusion\t: %.2fmm\n", d0 - d1);
            }
        }
    }
    if (taloCalc) {
        AppendRow(text, "Talo-Calcaneal\t\t: %.2f\u00B0\n", taloCalc->GetValue(image));
    }
    const std::vector<AnnotationPtr> calTals = image.FindAnnotations(CAnnotationPodCalTal::kTypeName);
    // Exactly one such tool has to be on the image; with two, both rows are left out even if only
    // one is complete. The point count is tested because c[6] is read below.
    if (calTals.size() == 1 && calTals[0] && calTals[0]->GetPoints().size() >= CAnnotationPodCalTal::kPoints) {
        const std::vector<POINT>& c = calTals[0]->GetPoints();
        const CVector3 reference = UnitBetween(c[1], c[0]);
        // FoldAt90 turns an acute angle into its complement: 25 degrees between the two lines at
        // c[1] prints as 65.00.
        AppendRow(text, "Calcaneal/LAT\t\t: %.2f\u00B0\n", FoldAt90(AxisAngle(UnitBetween(c[1], c[2]), reference)));
        AppendRow(text, "Talar/LAT\t\t\t: %.2f\u00B0\n",
                  FoldAt90(AxisAngle(PairAxis(c[3], c[4], c[5], c[6]), reference)));
    }
    return text;
}

void CAnnotationPodCALC::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        if (s.size() != 1) {
            return;
        }
        m_reportText = ComposeReport(image);
        const graphics::SizeF size = canvas.MeasureString(m_reportText, style.font);
        const std::optional<std::int32_t> width = TruncToInt(size.width + kBoxMargin),
                                          height = TruncToInt(size.height + kBoxMargin);
        // A text of 200 by 90 at (50, 60) gets the box from (45, 55) to (255, 155). When a size
        // has no integer value the previous box stays, and the text is drawn all the same.
        if (width && height) {
            m_labelRects[&image] = {AddClamped(s[0].x, -kBoxMargin), AddClamped(s[0].y, -kBoxMargin),
                                    AddClamped(s[0].x, *width), AddClamped(s[0].y, *height)};
        }
        DrawLabel(canvas, style, m_reportText, ToPointF(s[0]));
    });
}

void CAnnotationPodCALC::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>&) {
        if (const RECT* box = FindLabelRect(image)) {
            region.Exclude(box->ToRectF());
        } else {
            region.MakeEmpty();
        }
    });
}

} // namespace mervok::tarn::annotation
