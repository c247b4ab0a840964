/*
 * Takes three clicked points and draws the circle fitted through them, with a centre mark and a
 * size text. The base's Draw marks the points and calls DrawCircle once there are exactly three.
 */
#include "annotation/general/circle/AnnotationCircle.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

bool CAnnotationCircle::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    return PlaceChainedClick(*this, image, screenPoint, 3, ExtraClick::GivesUp);
}

void CAnnotationCircle::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    // The base draws the circle only for exactly three points, so a fourth would hide it.
    if (m_points.size() == 4) {
        m_points.pop_back();
    }
    CCircleFigure::Draw(image, canvas);
}

void CAnnotationCircle::DrawCircle(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                                   const std::vector<POINT>& screen)
{
    // The image fit gives the centre and the labelled radius; the screen fit gives the drawn
    // radius, truncated: 40.7 becomes 40, an ellipse 80 across.
    const CVector3 fit = FitCircle(m_points);
    const CVector3 screenFit = FitCircle(screen);
    // A fit that gives no pixel (no circle through the points) draws nothing.
    std::optional<POINT> centre = PointOf(TruncToInt(fit.x), TruncToInt(fit.y));
    const std::optional<std::int32_t> w = TruncToInt(screenFit.z);
    // Written as a negation, the test on fit.z rejects NaN as well as zero.
    if (!centre || !w || !(fit.z > 0.0) || !image.ImageToScreen(*centre)) {
        return;
    }
    DrawCrossMark(canvas, style.pen, ToPointF(*centre), 2.0 * style.penWidth);
    canvas.DrawEllipse(style.pen, graphics::RectF(double(centre->x) - *w, double(centre->y) - *w, 2.0 * *w, 2.0 * *w));

    DrawSizeBesideChord(canvas, style, SizeText(image, fit.z), screen);
}

} // namespace mervok::tarn::annotation
