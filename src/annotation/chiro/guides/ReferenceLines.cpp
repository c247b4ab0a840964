/*
 * Turns two landmarks into a line of fixed physical length. The base class computes one scale
 * factor from the image spacing, and the subclass places the ends through EndsBetween. Drawing,
 * hit testing and the update region all take their ends from ScreenEnds, so they agree on where
 * the line lies; only the region may ask for a stretched one. Nothing is cached, so moved
 * landmarks take effect at the next call.
 */
#include "annotation/chiro/guides/ReferenceLines.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

constexpr double kLineHitDistance = 5.0;
constexpr double kUpdateHandleSide = 2.5; // widened pens
constexpr double kFullLength = 203.2;     // mm: 8 inches, the AP line's two halves together

// The factor that makes a line between the two landmarks the given length in millimetres: 1 when the image
// has no spacing (the line then keeps its length in pixels); none when the landmarks coincide.
std::optional<double> ScaleToLength(CTarnImage& image, POINT a, POINT b, double millimetres)
{
    // Also keeps a zero distance between coincident landmarks out of the division below.
    if (a.x == b.x && a.y == b.y) {
        return std::nullopt;
    }
    double distance = 0.0;
    if (!image.GetDistance(a, b, distance)) {
        return 1.0;
    }
    // Landmarks 50.8 mm apart give 203.2 / 50.8 = 4.
    return millimetres / distance;
}

} // namespace

std::optional<std::pair<POINT, POINT>> CReferenceLine::ScreenEnds(CTarnImage& image, double stretch) const
{
    // ImageEnds returns a fresh pair, which is then converted in place; if either end fails, there
    // is no line at all.
    std::optional<std::pair<POINT, POINT>> ends = ImageEnds(image, stretch);
    if (!ends || !image.ImageToScreen(ends->first) || !image.ImageToScreen(ends->second)) {
        return std::nullopt;
    }
    return ends;
}

int CReferenceLine::HitTest(CTarnImage& image, POINT screenPoint)
{
    // Handles come first, so a landmark lying on the line can still be grabbed.
    if (const int code = CTarnAnnotation::HitTest(image, screenPoint); code != 0) {
        return code;
    }
    const std::optional<std::pair<POINT, POINT>> ends = ScreenEnds(image, 1.0);
    return ends && DistanceToSegment(screenPoint, ends->first, ends->second) < kLineHitDistance ? 1 : 0;
}

bool CReferenceLine::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PointPerClickCreationClick(*this, image, screenPoint, 2);
}

void CReferenceLine::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        // With a single landmark there are no ends yet, and only its handle is drawn.
        if (const std::optional<std::pair<POINT, POINT>> ends = ScreenEnds(image, 1.0)) {
            canvas.DrawLine(style.pen, ToPointF(ends->first), ToPointF(ends->second));
        }
    });
}

void CReferenceLine::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& s) {
        const double width = GetPenWidth(image, m_textMode) + 2.0;
        if (m_state == kStateCreating || m_state == kStateDragging || m_state == kStateHover) {
            for (const POINT& p : s) {
                ExcludeSquare(region, ToPointF(p), kUpdateHandleSide * width);
            }
        }
        // The handles above depend on the state alone, the line on the subclass: the AP line is
        // left out while creating, the lateral line never.
        if (!RegionHoldsLine()) {
            return;
        }
        if (const std::optional<std::pair<POINT, POINT>> ends = ScreenEnds(image, RegionStretch())) {
            ExcludeWidenedLine(region, width, ToPointF(ends->first), ToPointF(ends->second));
        }
    });
}

std::optional<std::pair<POINT, POINT>> CReferenceLine::ImageEnds(CTarnImage& image, double stretch) const
{
    if (m_points.size() < 2) {
        return std::nullopt;
    }
    const POINT p0 = m_points[0], p1 = m_points[1];
    const std::optional<double> scale = ScaleToLength(image, p0, p1, kFullLength);
    if (!scale) {
        return std::nullopt;
    }
    // Stretch multiplies the scale, so 1.1 takes each AP half from 101.6 to 111.76 mm.
    const std::pair<Point2D, Point2D> ends = EndsBetween(p0, p1, *scale * stretch);
    const std::optional<POINT> a = PointOf(RoundToInt(ends.first.x), RoundToInt(ends.first.y));
    const std::optional<POINT> b = PointOf(RoundToInt(ends.second.x), RoundToInt(ends.second.y));
    if (!a || !b) {
        return std::nullopt;
    }
    return std::pair{*a, *b};
}

std::pair<Point2D, Point2D> CAnnotationChiroAPLine::EndsBetween(POINT p0, POINT p1, double factor) const
{
    // Each half is half the distance between the landmarks long: the factor that makes the whole 203.2 mm
    // makes each half 101.6 mm, measured from the exact middle.
    const Point2D middle{(double(p0.x) + p1.x) * 0.5, (double(p0.y) + p1.y) * 0.5};
    // Points from the middle towards p0, so the first end lies on p0's side. With (100,200),
    // (200,200) and factor 4, half is (-200,0) and the ends are (-50,200) and (350,200).
    const Point2D half{(double(p0.x) - p1.x) / 2.0 * factor, (double(p0.y) - p1.y) / 2.0 * factor};
    return std::pair{middle + half, middle - half};
}

std::pair<Point2D, Point2D> CAnnotationChiroLatLine::EndsBetween(POINT p0, POINT p1, double factor) const
{
    const Point2D start = ToPoint2D(p0);
    // Only the far end moves with the factor: the same landmarks and factor 4 give (100,200) and
    // (500,200).
    return std::pair{start, start + (ToPoint2D(p1) - start) * factor};
}

} // namespace mervok::tarn::annotation
