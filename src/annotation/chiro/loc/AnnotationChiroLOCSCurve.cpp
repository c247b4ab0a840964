/*
 * Measures two angles, one between the upper and middle lines and one between the lower and middle
 * lines, each in the wedge picked by its own point. Draw shows the lines as their points arrive,
 * then calls ComputeAngles and draws both arcs with their values. The LOC report reads the same
 * records through GetDirection, after calling ComputeAngles itself if needed. Everything here is
 * measured in screen pixels.
 */
#include "annotation/chiro/loc/AnnotationChiroLOCSCurve.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/angle/AngleDrawing.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

// These indices fix the meaning of the stored points: changing them would reinterpret existing
// ones.
constexpr std::size_t kUpperStart = 0, kUpperEnd = 1, kLowerStart = 2, kLowerEnd = 3;
constexpr std::size_t kMiddleStart = 4, kMiddleEnd = 5, kUpperWedge = 6, kLowerWedge = 7;
// How far the lines run on beyond their points, in screen pixels.
constexpr double kUpperRunOn = 400.0;
constexpr double kRunOn = 200.0;

// The arc of the wedge between the outer line and the middle line that holds the wedge point; nothing for a
// line of no length.
std::optional<CAnnotationChiroLOCSCurve::ArcRecord> ArcOf(const std::vector<POINT>& s, std::size_t outerStart,
                                                          std::size_t outerEnd, std::size_t wedgePoint)
{
    const std::optional<LocWedge> wedge =
        MeasureWedge(s[outerStart], s[outerEnd], s[kMiddleStart], s[kMiddleEnd], s[wedgePoint]);
    if (!wedge) {
        return std::nullopt;
    }
    CAnnotationChiroLOCSCurve::ArcRecord record{RECT{}, wedge->arc};
    // Without a centre the box stays empty, but the record is still returned and its angle counts
    // as measured.
    if (wedge->centre) {
        record.box = ArcSquare(*wedge->centre, Distance(*wedge->centre, s[wedgePoint]));
    }
    return record;
}

void DrawRunOnLine(graphics::Canvas& canvas, const graphics::Pen& pen, POINT a, POINT b, double length)
{
    const std::array<POINT, 2> line = RunOnLine(a, b, length);
    canvas.DrawLine(pen, ToPointF(line[0]), ToPointF(line[1]));
}

} // namespace

CVector3 CAnnotationChiroLOCSCurve::GetDirection() const
{
    // The upper angle is negated and the lower one is not: 20 and 15 give (-20, 15, 0). The report
    // takes x as its first value and y as its second.
    return {-m_upper.arc.angle, m_lower.arc.angle, 0.0};
}

void CAnnotationChiroLOCSCurve::ComputeAngles(CTarnImage& image)
{
    std::vector<POINT> screen;
    if (m_points.size() < kPointCount || !ScreenPoints(image, screen)) {
        return;
    }
    const std::optional<ArcRecord> upper = ArcOf(screen, kUpperStart, kUpperEnd, kUpperWedge);
    const std::optional<ArcRecord> lower = ArcOf(screen, kLowerStart, kLowerEnd, kLowerWedge);
    // One failed wedge makes the whole tool uncomputed, even though the other record is still
    // stored. The failed one is reset, so no old angle remains in it.
    m_computed = upper && lower;
    m_upper = upper.value_or(ArcRecord{});
    m_lower = lower.value_or(ArcRecord{});
}

void CAnnotationChiroLOCSCurve::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        if (s.size() >= 2) {
            DrawRunOnLine(canvas, style.pen, s[kUpperStart], s[kUpperEnd], kUpperRunOn);
        }
        if (s.size() >= 4) {
            DrawRunOnLine(canvas, style.pen, s[kLowerStart], s[kLowerEnd], kRunOn);
        }
        // From here on all the indices above are used, so the full point count is required. Until
        // then the middle line is not drawn, even if both its points exist.
        if (s.size() < kPointCount) {
            return;
        }
        DrawRunOnLine(canvas, style.pen, s[kMiddleEnd], s[kMiddleStart], kRunOn);
        ComputeAngles(image);
        if (!m_computed) {
            return;
        }
        // Each arc's label stands at its wedge point and shows the angle before GetDirection
        // changes any sign.
        for (const auto& [record, wedgePoint] : {std::pair{m_upper, kUpperWedge}, std::pair{m_lower, kLowerWedge}}) {
            DrawDashedArc(canvas, style.pen, record.box.ToRectF(), record.arc.start, record.arc.angle);
            DrawLabel(canvas, style, FormatText("%.2f", record.arc.angle), ToPointF(s[wedgePoint]));
        }
    });
}

void CAnnotationChiroLOCSCurve::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

} // namespace mervok::tarn::annotation
