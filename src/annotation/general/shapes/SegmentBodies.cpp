/*
 * Handles the clicks, moves and hit tests of two-point tools and draws their segment from points
 * kept in image pixels. Creation stores both points on the first click, lets moves shift point 1
 * and ends through the caller's finish step. The body hit test, drawing and update region rely on
 * the same screen conversion of points 0 and 1 and give up when it fails.
 */
#include "annotation/general/shapes/SegmentBodies.h"

#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"
#include "graphics/Path.h"

namespace mervok::tarn::annotation {

namespace {

constexpr double kBodyHitDistance = 5.0;
// The update region's handle squares are this many widened pens wide.
constexpr double kUpdateHandleSide = 2.5;

// Points 0 and 1 on the screen; none when there are fewer than two or the image cannot convert them.
std::optional<std::vector<POINT>> ScreenSegment(const CTarnAnnotation& annotation, CTarnImage& image)
{
    const std::vector<POINT>& points = annotation.GetPoints();
    if (points.size() < 2) {
        return std::nullopt;
    }
    // Converts a copy, so the stored image points stay as they are; points after the second are
    // left out.
    std::vector<POINT> screen(points.begin(), points.begin() + 2);
    if (!image.ImageToScreenPoints(screen)) {
        return std::nullopt;
    }
    return screen;
}

} // namespace

bool TwoPointCreationClick(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint,
                           const std::function<void()>& finish)
{
    if (annotation.GetState() != CTarnAnnotation::kStateCreating) {
        // The qualified call skips virtual dispatch; a plain OnLButtonDown would re-enter a tool's
        // override, such as the line's, and from there this function, without end.
        return annotation.CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    const std::size_t count = annotation.GetPoints().size();
    if (count == 0) {
        // The click is added twice so that point 1 exists for the moves to shift and the next
        // click finds a count of 2; with a single point that click would change nothing.
        annotation.AddScreenPoint(image, screenPoint.x, screenPoint.y);
        annotation.AddScreenPoint(image, screenPoint.x, screenPoint.y);
        return false;
    }
    if (count == 2) {
        // The end is set before finish runs, so finish works on the points as this click leaves
        // them.
        annotation.SetScreenPoint(image, 1, screenPoint);
        finish();
    }
    return true;
}

bool SegmentMouseMove(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(annotation, image, screenPoint, 1) ||
           annotation.CTarnAnnotation::OnMouseMove(image, screenPoint);
}

int SegmentHitTest(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint)
{
    if (const int code = annotation.CTarnAnnotation::HitTest(image, screenPoint); code != 0) {
        return code;
    }
    const std::optional<std::vector<POINT>> screen = ScreenSegment(annotation, image);
    if (!screen) {
        return 0;
    }
    return DistanceToSegment(screenPoint, (*screen)[0], (*screen)[1]) < kBodyHitDistance ? 1 : 0;
}

void DrawSegment(const CTarnAnnotation& annotation, CTarnImage& image, graphics::Canvas& canvas)
{
    graphics::Canvas::ScopedState saved(canvas);
    try {
        std::optional<std::vector<POINT>> screen = ScreenSegment(annotation, image);
        // These converted points are not drawn; they only make a failed source conversion end the
        // drawing too.
        std::vector<POINT> source = annotation.GetPoints();
        if (!screen || !image.ImageToSourcePoints(source)) {
            return;
        }
        canvas.SetSmoothingMode(graphics::SmoothingMode::AntiAlias);
        canvas.SetTextRenderingHint(graphics::TextRenderingHint::AntiAlias);
        const DrawingStyle style = MakeDrawingStyle(image, annotation);
        if (ShowsHandles(annotation.GetState())) {
            DrawHandles(canvas, style, *screen);
        }
        canvas.DrawLine(style.pen, ToPointF((*screen)[0]), ToPointF((*screen)[1]));
    } catch (...) {
        LogCurrentException();
    }
}

void ExcludeSegment(const CTarnAnnotation& annotation, CTarnImage& image, graphics::Region& region)
{
    try {
        const std::optional<std::vector<POINT>> screen = ScreenSegment(annotation, image);
        if (!screen) {
            return;
        }
        // With a drawing pen of 2 the width is 4 and a handle square has side 10, reaching 5 to
        // each side of its point.
        const double width = GetPenWidth(image, annotation.GetTextMode()) + 2.0;
        const graphics::Pen pen(graphics::Color(annotation.GetColor(false)), width);
        if (ShowsHandles(annotation.GetState())) {
            const double side = kUpdateHandleSide * width;
            for (const POINT& p : *screen) {
                region.Exclude(graphics::RectF(p.x - side / 2.0, p.y - side / 2.0, side, side));
            }
        }
        graphics::Path path;
        path.AddLine(ToPointF((*screen)[0]), ToPointF((*screen)[1]));
        path.Widen(pen, 0.25);
        region.Exclude(path);
    } catch (...) {
        LogCurrentException();
    }
}

} // namespace mervok::tarn::annotation
