/*
 * Fits a circle through three clicked points and draws its arc between the first and the last.
 * Draw fits it anew from the image points on every call and keeps no result, so a moved point
 * needs no other update. The centre and the radius reach the screen by separate routes, the radius
 * by way of millimetres.
 */
#include "annotation/chiro/curves/AnnotationChiroPerfectCurve.h"

#include "annotation/chiro/curves/CurveArcs.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/circle/CircleFigure.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kCurvePoints = 3;

} // namespace

bool CAnnotationChiroPerfectCurve::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    return PlaceChainedClick(*this, image, screenPoint, kCurvePoints, ExtraClick::GivesUp);
}

bool CAnnotationChiroPerfectCurve::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    // The base class sees the move only when no point being placed took it.
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

void CAnnotationChiroPerfectCurve::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        if (m_points.size() != kCurvePoints) {
            return;
        }
        // Collinear points lie on no circle: the fit gives no radius, and the curve shows its handles only
        // instead of a cross at the image origin labelled with a zero radius.
        const CVector3 fit = FitCircle(m_points);
        // Negated so that a radius that is not a number stops here too.
        if (!(fit.z > 0.0)) {
            return;
        }
        // Nearly collinear points can put the centre too far away for integer coordinates; then
        // only the handles stay.
        std::optional<POINT> fitCentre = PointOf(TruncToInt(fit.x), TruncToInt(fit.y));
        if (!fitCentre) {
            return;
        }
        POINT centre = *fitCentre;
        image.ImageToScreen(centre);
        DrawCrossMark(canvas, style.pen, ToPointF(centre), 2.0 * style.penWidth);

        // A fitted radius of 100 pixels at a spacing of 0.2 is 20 mm, which at a screen spacing of
        // 0.1 becomes 200 screen pixels.
        const double radiusMm = fit.z * ReadToolSpacing(image).x;
        const double rs = std::trunc(radiusMm / ReadScreenSpacing(image).x);
        const auto endAngle = [&](POINT end) { return ArcEndAngle(VectorBetween(end, centre).Normalized()); };
        // Ends at 10 and 350 degrees give start 10 and sweep -20, so the arc runs back across
        // zero.
        const ArcSpan span = ShorterArc(endAngle(screen[0]), endAngle(screen[2]));
        canvas.DrawArc(style.pen, graphics::RectF(centre.x - rs, centre.y - rs, 2.0 * rs, 2.0 * rs), span.start,
                       span.sweep);
        // The size text takes the fitted radius in image pixels, not radiusMm.
        DrawSizeBesideChord(canvas, style, CCircleFigure::SizeText(image, fit.z), screen);
    });
}

void CAnnotationChiroPerfectCurve::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

} // namespace mervok::tarn::annotation
