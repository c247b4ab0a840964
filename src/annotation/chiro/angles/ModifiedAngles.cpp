/*
 * Collects points click by click and labels the angles between the segments they form, either
 * between separate segments taken in pairs or at the corners of one polyline. Clicks of both tools
 * go through AppendPointOnClick, and Escape moves the tool from creating to idle, or to passive
 * when no point is left. The Draw methods place lines and labels with the screen points s but
 * measure directions on the stored m_points, so an index must mean the same point in both.
 */
#include "annotation/chiro/angles/ModifiedAngles.h"

#include "annotation/chiro/angles/AngleLabels.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>
#include <limits>

namespace mervok::tarn::annotation {

namespace {

// Where the angles stand relative to their point, in screen pixels.
constexpr double kCobbLabelRight = 8.0;
constexpr double kVertexLabelRight = 10.0;
constexpr double kVertexLabelUp = 5.0;

} // namespace

bool AppendPointOnClick(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint)
{
    // The largest size_t stands for a point count that is never reached, so clicks alone do not
    // complete the figure and Escape has to end it.
    return PointPerClickCreationClick(annotation, image, screenPoint, std::numeric_limits<std::size_t>::max());
}

bool CAnnotationChiroMCobb::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return AppendPointOnClick(*this, image, screenPoint);
}

bool CAnnotationChiroMCobb::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key != kKeyEscape || m_state != kStateCreating) {
        return false;
    }
    // Draw reads the points in pairs, so an odd last one has no segment: five points become four,
    // and a single point becomes none, which leads to the passive state below.
    if (m_points.size() % 2 != 0) {
        m_points.pop_back();
    }
    SetState(m_points.empty() ? kStatePassive : kStateIdle);
    return true;
}

void CAnnotationChiroMCobb::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        std::vector<std::optional<CVector3>> directions;
        std::vector<POINT> middles;
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            canvas.DrawLine(style.pen, ToPointF(s[i]), ToPointF(s[i + 1]));
            // An empty direction is stored too, which keeps directions and middles at the same
            // index for the loop over neighbours.
            directions.push_back(DirectionOf(VectorBetween(m_points[i + 1], m_points[i])));
            middles.push_back(Centroid({s[i], s[i + 1]}));
        }
        graphics::Pen connector = style.pen;
        connector.SetDashStyle(graphics::DashStyle::Dash);
        // Writing the bound as k + 1 keeps the unsigned size from wrapping when there are no
        // middles.
        for (std::size_t k = 0; k + 1 < middles.size(); ++k) {
            const POINT meeting = Centroid({middles[k], middles[k + 1]});
            canvas.DrawLine(connector, ToPointF(middles[k]), ToPointF(meeting));
            canvas.DrawLine(connector, ToPointF(middles[k + 1]), ToPointF(meeting));
            if (directions[k] && directions[k + 1]) {
                // Directions (1, 0) and (0, 1) give 90 degrees. Two parallel segments give 0 when
                // clicked in the same sense and 180 when one was clicked the other way round.
                const double degrees = ClampedAcos(directions[k]->Dot(*directions[k + 1])) * kDegreesPerRadian;
                DrawLabel(canvas, style, DegreesText1(degrees), {meeting.x + kCobbLabelRight, double(meeting.y)});
            }
        }
    });
}

void CAnnotationChiroMCobb::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

bool CAnnotationChiroMAngle::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return AppendPointOnClick(*this, image, screenPoint);
}

bool CAnnotationChiroMAngle::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key != kKeyEscape || m_state != kStateCreating) {
        return false;
    }
    // Unlike the paired tool nothing is dropped here, since each point after the first already
    // closes a segment.
    SetState(m_points.empty() ? kStatePassive : kStateIdle);
    return true;
}

void CAnnotationChiroMAngle::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        std::optional<CVector3> previous;
        for (std::size_t i = 1; i < s.size(); ++i) {
            canvas.DrawLine(style.pen, ToPointF(s[i - 1]), ToPointF(s[i]));
            const std::optional<CVector3> along = DirectionOf(VectorBetween(m_points[i], m_points[i - 1]));
            if (i >= 2 && previous && along) {
                // Reversing the earlier direction gives the angle enclosed at the vertex, and 180
                // minus that is the deviation. A straight course has a dot product of -1, so 180
                // enclosed and 0 printed; doubling straight back encloses 0 and prints 180.
                const double turn = ClampedAcos(previous->Reversed().Dot(*along)) * kDegreesPerRadian;
                const POINT vertex = s[i - 1];
                DrawLabel(canvas, style, DegreesText1(std::fabs(180.0 - turn)),
                          {vertex.x + kVertexLabelRight, vertex.y - kVertexLabelUp});
            }
            // This is stored even when empty, so a segment of zero length suppresses the label at
            // both of its ends instead of comparing the segments on either side of it.
            previous = along;
        }
    });
}

void CAnnotationChiroMAngle::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

} // namespace mervok::tarn::annotation
