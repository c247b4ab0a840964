/*
 * Draws a two-point line far beyond its ends, with its elevation as a label while the handles
 * show, and gives its direction to the horizontal report. Drawing works on screen points, the
 * elevation on the stored ones.
 */
#include "annotation/chiro/ao/AnnotationChiroAOVAL.h"

#include "annotation/chiro/ao/AOLineBodies.h"
#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"

namespace mervok::tarn::annotation {

namespace {

// The drawn line runs this many line lengths beyond each end.
constexpr double kDrawnExtension = 20.0;
// The label stands this many screen pixels right of and below point 1.
constexpr double kLabelOffset = 10.0;

} // namespace

void CAnnotationChiroAOVAL::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        // Comes before the size test, so that a single point already gets its handle.
        DrawHandles(canvas, style, screen);
        if (screen.size() < 2) {
            return;
        }
        // A 50 pixel segment is prolonged by 1000 pixels at each end.
        DrawExtendedLine(canvas, style.pen, screen[0], screen[1], kDrawnExtension);
        const std::optional<double> elevation = ElevationDegrees(m_points[0], m_points[1]);
        if (elevation && ShowsHandles(m_state)) {
            DrawDegreeLabel(canvas, style, *elevation, {screen[1].x + kLabelOffset, screen[1].y + kLabelOffset});
        }
    });
}

void CAnnotationChiroAOVAL::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

CVector3 CAnnotationChiroAOVAL::GetDirection() const
{
    // The zero vector means that the points give no direction.
    return RightwardLineDirection(m_points).value_or(kZeroVector3);
}

} // namespace mervok::tarn::annotation
