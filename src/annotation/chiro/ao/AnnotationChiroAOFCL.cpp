/*
 * Draws and hit-tests a line through two given points, and offers its direction to the reports.
 * The figure runs far past both points, except that one kind of line stops where it meets an atlas
 * plane line, if the image has one. Meeting point and lean are worked out from the stored points,
 * the extended line and the label position from their screen copies.
 */
#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"

#include "annotation/chiro/ao/AOLineBodies.h"
#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

// The atlas plane lines the FCL line ends on, in this order of preference; each found by type or alias.
constexpr const char* kAtlasPlaneLines[] = {"TA_ANNO_CHIRO_AO_AFP", "TA_ANNO_CHIRO_EPIC_FAP", "TA_ANNO_CHIRO_UC_PL"};
// The drawn line runs this many line lengths beyond each point.
constexpr double kDrawnExtension = 10.0;
// The label stands this many screen pixels below the line's middle.
constexpr int kLabelBelow = 20;

} // namespace

CChiroComputedLine::CChiroComputedLine(std::string typeName, POINT a, POINT b, bool endsOnPlaneLine)
    : CTarnAnnotation(std::move(typeName)),
      m_endsOnPlaneLine(endsOnPlaneLine)
{
    m_points = {a, b};
    // Both points are given at once, so the line skips any creating state.
    SetState(kStateIdle);
}

int CChiroComputedLine::FromXML(xmlcc::ElementPtr element)
{
    // Has to come before the base read; after it, the points just read would be lost.
    m_points.clear();
    return CTarnAnnotation::FromXML(std::move(element));
}

int CChiroComputedLine::HitTest(CTarnImage& image, POINT screenPoint)
{
    return LineBodyHitTest(*this, image, screenPoint);
}

void CChiroComputedLine::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        if (screen.size() != 2) {
            return;
        }
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        graphics::PointF start, end;
        // Screen points (100, 200) and (100, 300) give a line from (100, -800) to (100, 1300).
        ExtendSegment(screen[0], screen[1], kDrawnExtension, start, end);
        if (m_endsOnPlaneLine) {
            AnnotationPtr plane;
            for (const char* name : kAtlasPlaneLines) {
                // The search stops at the first name found, so a later name counts only when the
                // earlier ones are absent.
                if ((plane = image.GetAnnotations().FindFirstByType(name))) {
                    break;
                }
            }
            if (plane) {
                // Only the end beyond the second point moves to the meeting; without a meeting, or
                // if it cannot be placed on the screen, that end keeps its full extension.
                std::optional<POINT> meeting = MeetingWithReference(m_points[0], m_points[1], *plane);
                if (meeting && image.ImageToScreen(*meeting)) {
                    end = ToPointF(*meeting);
                }
            }
        }
        canvas.DrawLine(style.pen, start, end);
        const std::optional<double> lean = LeanFromVerticalDegrees(ToPoint2D(m_points[0]), ToPoint2D(m_points[1]));
        if (lean && ShowsHandles(m_state)) {
            const POINT mid = Midpoint(screen[0], screen[1]);
            DrawDegreeLabel(canvas, style, *lean, {double(mid.x), double(mid.y) + kLabelBelow});
        }
    });
}

void CChiroComputedLine::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

CVector3 CChiroComputedLine::GetDirection() const
{
    // A zero vector stands for a line without a direction, so callers must not take it for a unit
    // vector.
    return UpwardLineDirection(m_points).value_or(kZeroVector3);
}

} // namespace mervok::tarn::annotation
