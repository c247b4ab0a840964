/*
 * Fits a circle through four clicked outline points, gives its diameter in inches and draws it on
 * the screen. One tool measures and draws from its points as they are, the other first takes a
 * copy of them to the source frame. Drawing goes through FitToolCircle, which refuses unusable
 * fits, and ends in DrawFittedCircle, while the diameter is read straight from the fit, so the
 * truncation of the centre does not touch it.
 */
#include "annotation/chiro/ao/AnnotationChiroAOCircles.h"

#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The centre cross reaches this many pen widths from the centre.
constexpr double kCrossReach = 2.0;

} // namespace

std::optional<ToolCircle> FitToolCircle(const std::vector<POINT>& points)
{
    const CVector3 circle = FitCircle(points);
    const std::optional<POINT> centre = PointOf(TruncToInt(circle.x), TruncToInt(circle.y));
    // Written as !(z > 0.0) so that a NaN radius is refused along with zero and negative ones;
    // infinity needs the separate test.
    if (!centre || !(circle.z > 0.0) || !std::isfinite(circle.z)) {
        return std::nullopt;
    }
    return ToolCircle{*centre, circle.z};
}

// A fitted radius of 127 pixels at 0.1 mm per pixel is 12.7 mm, or 0.5 inch, and the doubling
// gives 1.0. Only the x spacing is used.
double CircleDiameterInches(CTarnImage& image, const std::vector<POINT>& points)
{
    // Without a spacing the diameter is counted in pixels, as every length is then.
    return FitCircle(points).z * ReadToolSpacing(image).x / kMillimetresPerInch * 2.0;
}

void DrawFittedCircle(CTarnImage& image, graphics::Canvas& canvas, const graphics::Pen& pen, POINT screenCentre,
                      double radius)
{
    // Screen pixels per image pixel, the zoom when the image has no spacing.
    const double scale = ReadToolSpacing(image).x / ReadScreenSpacing(image).x;
    // With 0.2 mm per image pixel and 0.1 mm per screen pixel the scale is 2, so a radius of 50.6
    // becomes 101.
    const std::optional<int> r = TruncToInt(radius * scale);
    if (!r) {
        return;
    }
    canvas.DrawEllipse(pen,
                       graphics::RectF(double(screenCentre.x) - *r, double(screenCentre.y) - *r, 2.0 * *r, 2.0 * *r));
}

double CAnnotationChiroAOA_C::GetValue(CTarnImage& image)
{
    return m_points.size() == kCircleToolPoints ? CircleDiameterInches(image, m_points) : 0.0;
}

void CAnnotationChiroAOA_C::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style)
{
    if (m_points.size() != kCircleToolPoints || m_state == kStateCreating) {
        return;
    }
    const std::optional<ToolCircle> circle = FitToolCircle(m_points);
    if (!circle) {
        return;
    }
    POINT centre = circle->centre;
    // Converts the centre in place: from here it is in screen pixels while the radius is still in
    // image pixels.
    if (!image.ImageToScreen(centre)) {
        return;
    }
    DrawCrossMark(canvas, style.pen, ToPointF(centre), kCrossReach * style.penWidth);
    if (m_state != kStateIdle) {
        DrawFittedCircle(image, canvas, style.pen, centre, circle->radius);
    }
}

double CAnnotationChiroAOA_A::GetValue(CTarnImage& image)
{
    // The conversion overwrites its argument, so it works on a copy and the clicked points stay as
    // they are.
    std::vector<POINT> source = m_points;
    if (!image.ImageToSourcePoints(source) || source.size() != kCircleToolPoints) {
        return 0.0;
    }
    return CircleDiameterInches(image, source);
}

void CAnnotationChiroAOA_A::DrawFigure(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style)
{
    if (m_points.size() < kCircleToolPoints || m_state == kStateIdle) {
        return;
    }
    DrawSourceFittedCircle(image, canvas, style.pen, m_points);
}

void DrawSourceFittedCircle(CTarnImage& image, graphics::Canvas& canvas, const graphics::Pen& pen,
                            const std::vector<POINT>& points)
{
    std::vector<POINT> source = points;
    if (!image.ImageToSourcePoints(source)) {
        return;
    }
    // The fit is made on the source points; the centre alone is then placed on the screen, and the
    // radius is passed on as fitted.
    const std::optional<ToolCircle> circle = FitToolCircle(source);
    if (!circle) {
        return;
    }
    POINT centre = circle->centre;
    // A centre the view cannot place draws no circle.
    if (!ViewImageToScreen(image, centre)) {
        return;
    }
    DrawFittedCircle(image, canvas, pen, centre, circle->radius);
}

} // namespace mervok::tarn::annotation
