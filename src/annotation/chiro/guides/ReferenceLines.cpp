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
    if (a.x == b.x && a.y == b.y) {
        return std::nullopt;
    }
    double distance = 0.0;
    if (!image.GetDistance(a, b, distance)) {
        return 1.0;
    }
    return millimetres / distance;
}

std::optional<POINT> RoundedSum(double x, double dx, double y, double dy)
{
    return PointOf(RoundToInt(x + dx), RoundToInt(y + dy));
}

} // namespace

std::optional<std::pair<POINT, POINT>> CReferenceLine::ScreenEnds(CTarnImage& image, double stretch) const
{
    std::optional<std::pair<POINT, POINT>> ends = ImageEnds(image, stretch);
    if (!ends || !image.ImageToScreen(ends->first) || !image.ImageToScreen(ends->second)) {
        return std::nullopt;
    }
    return ends;
}

int CReferenceLine::HitTest(CTarnImage& image, POINT screenPoint)
{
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
        if (!RegionHoldsLine()) {
            return;
        }
        if (const std::optional<std::pair<POINT, POINT>> ends = ScreenEnds(image, RegionStretch())) {
            ExcludeWidenedLine(region, width, ToPointF(ends->first), ToPointF(ends->second));
        }
    });
}

std::optional<std::pair<POINT, POINT>> CAnnotationChiroAPLine::ImageEnds(CTarnImage& image, double stretch) const
{
    if (m_points.size() < 2) {
        return std::nullopt;
    }
    const POINT p0 = m_points[0], p1 = m_points[1];
    // Each half is half the distance between the landmarks long: scaling the whole to 203.2 mm makes each
    // half 101.6 mm, measured from the exact middle.
    const std::optional<double> scale = ScaleToLength(image, p0, p1, kFullLength);
    if (!scale) {
        return std::nullopt;
    }
    const double mx = (double(p0.x) + p1.x) * 0.5, my = (double(p0.y) + p1.y) * 0.5;
    const double hx = (double(p0.x) - p1.x) / 2.0 * *scale * stretch;
    const double hy = (double(p0.y) - p1.y) / 2.0 * *scale * stretch;
    const std::optional<POINT> a = RoundedSum(mx, hx, my, hy), b = RoundedSum(mx, -hx, my, -hy);
    if (!a || !b) {
        return std::nullopt;
    }
    return std::pair{*a, *b};
}

std::optional<std::pair<POINT, POINT>> CAnnotationChiroLatLine::ImageEnds(CTarnImage& image, double stretch) const
{
    if (m_points.size() < 2) {
        return std::nullopt;
    }
    const POINT p0 = m_points[0], p1 = m_points[1];
    const std::optional<double> scale = ScaleToLength(image, p0, p1, kFullLength);
    if (!scale) {
        return std::nullopt;
    }
    const double f = *scale * stretch;
    const std::optional<POINT> end = RoundedSum(p0.x, (double(p1.x) - p0.x) * f, p0.y, (double(p1.y) - p0.y) * f);
    if (!end) {
        return std::nullopt;
    }
    return std::pair{p0, *end};
}

} // namespace mervok::tarn::annotation
