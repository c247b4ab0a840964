/*
 * Draws the tool's lines step by step, each once its points are there, and hands over to
 * DrawMetatarsalCrossing when all are set. That method runs two axes to their crossing. When it
 * finds a complete CAnnotationPodLT, it also uses that tool's axis to decide how far the second
 * line goes and to draw a dashed perpendicular.
 */
#include "annotation/general/podiatry/AnnotationPodFF.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/general/podiatry/AnnotationPodLT.h"
#include "annotation/general/podiatry/PodiatryGeometry.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

// The dashed perpendicular runs about this many pixels from the crossing.
constexpr double kPerpendicularLength = 150.0;

} // namespace

void CAnnotationPodFF::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                                  const std::vector<POINT>& s)
{
    const std::size_t n = s.size();
    if (n >= 4) {
        DrawExtendedLine(canvas, style.pen, Midpoint(s[0], s[1]), Midpoint(s[2], s[3]), 1.1);
    }
    if (n >= 8) {
        DrawExtendedLine(canvas, style.pen, Midpoint(s[4], s[5]), Midpoint(s[6], s[7]), 1.1);
    }
    if (n >= 10) {
        DrawExtendedLine(canvas, style.pen, s[8], s[9], 0.5);
    }
    if (n >= 12) {
        DrawExtendedLine(canvas, style.pen, s[10], s[11], 0.5);
    }
    if (n < 16) {
        return;
    }
    // Until the last point is set this line stands alone; after that DrawMetatarsalCrossing draws
    // it instead, up to the crossing.
    if (n < kPoints) {
        DrawExtendedLine(canvas, style.pen, Midpoint(s[12], s[13]), Midpoint(s[14], s[15]), 1.3);
        return;
    }
    DrawMetatarsalCrossing(image, canvas, style, s);
}

void CAnnotationPodFF::DrawMetatarsalCrossing(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                                              const std::vector<POINT>& s)
{
    const POINT m1 = Midpoint(s[12], s[13]), m2 = Midpoint(s[14], s[15]);
    const POINT m3 = Midpoint(s[16], s[17]), m4 = Midpoint(s[18], s[19]);
    const CVector3 second = UnitBetween(m3, m4);
    const CVector3 x = IntersectRays(m1, UnitBetween(m1, m2), m3, second);
    canvas.DrawLine(style.pen, Beyond(m1, m2, -1.3), ToPointF(x));

    const AnnotationPtr lesserTarsus = LastCompleteSource(image, *this, CAnnotationPodLT::kTypeName, 4);
    if (!lesserTarsus) {
        canvas.DrawLine(style.pen, Beyond(m3, m4, -1.3), ToPointF(x));
        return;
    }
    // A copy, because the conversion to screen points rewrites the vector and the other tool's
    // points have to stay in image coordinates.
    std::vector<POINT> l = lesserTarsus->GetPoints();
    if (!image.ImageToScreenPoints(l)) {
        return;
    }
    const POINT la = Midpoint(l[0], l[1]);
    const CVector3 tarsus = UnitBetween(la, Midpoint(l[2], l[3]));
    const CVector3 y = IntersectRays(la, tarsus, m3, second);
    // To the lower of the two crossings on the screen.
    canvas.DrawLine(style.pen, Beyond(m3, m4, -1.8), ToPointF(y.y < x.y ? x : y));

    graphics::Pen dashed = style.pen;
    dashed.SetDashStyle(graphics::DashStyle::Dash);
    graphics::PointF start, end;
    if (const std::optional<POINT> crossing = RoundCrossing(y)) {
        // Swapping the components and negating one gives a direction at a right angle: (1, 0)
        // becomes (0, -1).
        ExtendAlongVector({tarsus.y, -tarsus.x, 0.0}, *crossing, kPerpendicularLength, start, end);
        // The end with the smaller y is taken, so the dashed line points up the screen whichever
        // way the tarsus axis runs.
        canvas.DrawLine(dashed, ToPointF(y), end.y < start.y ? end : start);
    }
}

} // namespace mervok::tarn::annotation
