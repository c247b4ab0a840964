/*
 * Handles input for the five-point spinous tool and draws its axis, ending it on an atlas plane
 * line when the image has one. Clicks, the key toggle and the measurements are passed on to the
 * shared line bodies. Draw looks up the plane line afresh each time and hands it to
 * DrawSpinousAxisFigure, which takes the figure, the reference and two switches as arguments, so
 * it does not depend on this class. The figure grows with the number of points, and the axis needs
 * exactly five.
 */
#include "annotation/chiro/ao/AnnotationChiroAOAXSP.h"

#include "annotation/chiro/ao/AOLineBodies.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

// The atlas plane lines the axis ends on, the AO one before the EPIC one. Only an annotation filed under
// exactly that name counts.
constexpr const char* kAtlasPlaneLines[] = {"TA_ANNO_CHIRO_AO_AFP", "TA_ANNO_CHIRO_EPIC_FAP"};
// Without a plane line the axis reaches a quarter of its length beyond the group's point.
constexpr double kAxisOvershoot = 0.25;
// The crosses reach this many pen widths from their point.
constexpr double kCrossReach = 2.0;
// The label stands this many screen pixels right of the first clicks' midpoint.
constexpr int kLabelRight = 20;

// The order of the names decides, not the order in the list. An entry without an annotation is
// passed over and the next name is tried.
AnnotationPtr FirstPlaneLine(CTarnImage& image)
{
    AnnotationList& list = image.GetAnnotations();
    for (const char* name : kAtlasPlaneLines) {
        const auto it = list.Find(name);
        if (it != list.end() && it->second) {
            return it->second;
        }
    }
    return nullptr;
}

// The point is taken by value because ImageToScreen converts it in place, so the caller's image
// point stays unchanged.
std::optional<POINT> OnScreen(CTarnImage& image, POINT p)
{
    return image.ImageToScreen(p) ? std::optional<POINT>(p) : std::nullopt;
}

} // namespace

bool CAnnotationChiroAOAXSP::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PlaceFiveClicks(*this, image, screenPoint);
}

bool CAnnotationChiroAOAXSP::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    return ToggleOnAnalysisKey(m_verticalLine, key);
}

bool CAnnotationChiroAOAXSP::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    // The base class sees the move only when the creation step has not handled it.
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

void CAnnotationChiroAOAXSP::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    // Kept in a local for the whole call, because the figure receives just the raw pointer.
    const AnnotationPtr plane = FirstPlaneLine(image);
    DrawSpinousAxisFigure(image, canvas, *this, plane.get(), m_verticalLine, true);
}

void DrawSpinousAxisFigure(CTarnImage& image, graphics::Canvas& canvas, const CTarnAnnotation& figure,
                           const CTarnAnnotation* reference, bool verticalGuide, bool leanLabel)
{
    const std::vector<POINT>& points = figure.GetPoints();
    DrawInToolFrame(image, canvas, points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, figure);
        const double reach = kCrossReach * style.penWidth;
        DrawHandles(canvas, style, screen);
        // Marks a derived point and also returns its screen position, so the axis can start from
        // it. Nothing is drawn when the point cannot be converted.
        const auto cross = [&](POINT imagePoint) {
            const std::optional<POINT> s = OnScreen(image, imagePoint);
            if (s) {
                DrawCrossMark(canvas, style.pen, ToPointF(*s), reach);
            }
            return s;
        };
        // The derived points appear as soon as their clicks exist: the first midpoint from two
        // points, the group's point from three.
        if (points.size() > 1) {
            cross(AxspFirstMidpoint(points));
        }
        if (points.size() > 2) {
            cross(AxspGroupPoint(points));
        }
        if (points.size() != kAxspPointCount) {
            return;
        }
        const std::optional<POINT> x = cross(AxspPairMidpoint(points));
        // The group's point already has its cross from the step above, so here it is only
        // converted.
        const std::optional<POINT> y = OnScreen(image, AxspGroupPoint(points));
        if (!x || !y) {
            return;
        }
        graphics::PointF start, end;
        // This sets the default end, which the reference may replace below. An axis of 40 screen
        // pixels ends 10 pixels beyond the group's point.
        ExtendSegment(*x, *y, kAxisOvershoot, start, end);
        if (reference) {
            // The meeting is worked out in image pixels and converted afterwards. If there is
            // none, or it cannot be converted, the default end stays. A reference with fewer than
            // two points throws here, after the crosses but before the axis, the label and the
            // guide.
            const std::optional<POINT> meeting =
                MeetingWithReference(AxspPairMidpoint(points), AxspGroupPoint(points), *reference);
            if (meeting) {
                if (const std::optional<POINT> s = OnScreen(image, *meeting)) {
                    end = ToPointF(*s);
                }
            }
        }
        canvas.DrawLine(style.pen, ToPointF(*x), end);
        // Measured after the end has been settled, so the label takes account of a plane line that
        // moved it.
        const std::optional<double> lean = LeanFromVerticalDegrees(ToPoint2D(start), ToPoint2D(end));
        if (lean && leanLabel && ShowsHandles(figure.GetState())) {
            // These are screen points already, so the label's offset is in screen pixels and does
            // not grow with the zoom.
            const POINT mid = Midpoint(screen[0], screen[1]);
            DrawDegreeLabel(canvas, style, *lean, {double(mid.x) + kLabelRight, double(mid.y)});
        }
        if (verticalGuide) {
            DrawVerticalGuide(canvas, style, figure, *x);
        }
    });
}

void CAnnotationChiroAOAXSP::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

double CAnnotationChiroAOAXSP::GetValue(CTarnImage& image)
{
    // Three points are enough for a value, while GetDirection stays the zero vector until there
    // are exactly five.
    return AxspOffsetValue(image, m_points);
}

CVector3 CAnnotationChiroAOAXSP::GetDirection() const
{
    return AxspDirection(m_points);
}

} // namespace mervok::tarn::annotation
