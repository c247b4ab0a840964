/*
 * Supplies the two steps that the base Draw calls in turn: the marks also work for a partly placed
 * tool, while the arms wait for the full set of points and for hover or drag.
 */
#include "annotation/general/podiatry/AnnotationPodMPAR.h"

#include "annotation/framework/PointConversions.h"
#include "annotation/general/podiatry/PodiatryGeometry.h"

namespace mervok::tarn::annotation {

namespace {

// Each arm runs 1.2 times the distance to its outer point beyond it.
constexpr double kArmLength = 2.2;

} // namespace

void CAnnotationPodMPAR::DrawPointMarks(graphics::Canvas& canvas, const DrawingStyle& style,
                                        const std::vector<POINT>& screen)
{
    for (const POINT& p : screen) {
        DrawCrossMark(canvas, style.pen, ToPointF(p), 2.0 * style.penWidth);
    }
}

void CAnnotationPodMPAR::DrawFigure(CTarnImage&, graphics::Canvas& canvas, const DrawingStyle& style,
                                    const std::vector<POINT>& s)
{
    if (s.size() != kPoints || (m_state != kStateHover && m_state != kStateDragging)) {
        return;
    }
    // With s[1] at (100, 100) and s[0] at (50, 120) this arm ends at (-10, 144).
    canvas.DrawLine(style.pen, ToPointF(s[1]), Beyond(s[1], s[0], kArmLength));
    canvas.DrawLine(style.pen, ToPointF(s[1]), Beyond(s[1], s[2], kArmLength));
}

} // namespace mervok::tarn::annotation
