/*
 * Collects a freehand outline, then measures and labels the region inside it. Presses and moves go
 * to the shared freehand helpers; the release appends one more point, which from then on places
 * the label and must stay last. Work on the outline therefore uses shortened copies of the points,
 * and work on the label uses the last one. The statistics text is reused until an edit of the
 * figure marks it out of date.
 */
#include "annotation/general/roi/AnnotationFreehandROI.h"

#include "annotation/framework/PointConversions.h"
#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {
constexpr int kUpdateMargin = 10;

graphics::RectF Grown(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    // The 64-bit parameters leave room for the margin at the ends of the int range.
    return graphics::RectF::FromLTRB(double(left - kUpdateMargin), double(top - kUpdateMargin),
                                     double(right + kUpdateMargin), double(bottom + kUpdateMargin));
}
} // namespace

void CAnnotationFreehandROI::AddPoint(POINT point)
{
    AddFreehandPoint(*this, point);
}

std::vector<POINT> CAnnotationFreehandROI::ShortenedOutline(const std::vector<POINT>& points)
{
    // Ten points give the first eight and three give one; with fewer than three nothing would
    // remain.
    if (points.size() < 3) {
        return {};
    }
    return {points.begin(), points.end() - 2};
}

int CAnnotationFreehandROI::HitTest(CTarnImage& image, POINT screenPoint)
{
    const int base = CTarnAnnotation::HitTest(image, screenPoint);
    // The last point belongs to the label, so a hit on its handle is not returned as such but goes
    // on to the outline and label box tests. With 12 points its code is kHitHandle + 11.
    const int labelHandle = kHitHandle + static_cast<int>(m_points.size()) - 1;
    if (base != 0 && base != labelHandle) {
        return base;
    }
    POINT pointer = screenPoint;
    if (image.ScreenToImage(pointer) && PointInPolygon(pointer, ShortenedOutline(m_points))) {
        return kShapeBodyHit;
    }
    // The label box is in screen coordinates, so it is tested with the unconverted point, and
    // after the outline, which wins where the two overlap.
    return m_roi.label.current.Contains(screenPoint) ? kHitLabel : 0;
}

bool CAnnotationFreehandROI::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return FreehandPress(*this, image, screenPoint);
}

bool CAnnotationFreehandROI::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FreehandMove(*this, image, screenPoint);
}

bool CAnnotationFreehandROI::OnLButtonUp(CTarnImage&, POINT)
{
    if (m_state != kStateCreating) {
        return true;
    }
    // A release without any point has no box to put the label at.
    if (!m_points.empty()) {
        // Calls the base directly to bypass the freehand handling in this class's own AddPoint. An
        // outline spanning (10, 20) to (60, 90) gets its label point at (60, 90).
        CTarnAnnotation::AddPoint(BoundingBox(m_points).second);
    }
    SetState(kStateIdle);
    return true;
}

bool CAnnotationFreehandROI::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateDragging) {
        return false;
    }
    if (m_dragHitCode == kHitLabel) {
        POINT p = screenPoint;
        if (!image.ScreenToImage(p)) {
            return false;
        }
        if (!m_points.empty()) {
            // Only the label point moves; the measured outline leaves it out, so the statistics
            // stay valid.
            MovePoint(m_points.size() - 1, ClampToInt(std::int64_t(p.x) - m_lastDragPoint.x),
                      ClampToInt(std::int64_t(p.y) - m_lastDragPoint.y));
        }
        m_lastDragPoint = p;
        return true;
    }
    m_roi.statisticsDirty = true;
    return CTarnAnnotation::OnMouseDrag(image, screenPoint);
}

std::string CAnnotationFreehandROI::StatisticsText(CTarnImage& image)
{
    if (!m_roi.statisticsDirty) {
        return m_roi.statisticsText;
    }
    const std::vector<POINT> outline = ShortenedOutline(m_points);
    return ComputeStatisticsText(image, m_roi,
                                 [&](RegionStatistics* record) { return image.GetPolygonStatistics(outline, record); });
}

void CAnnotationFreehandROI::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        if (m_state == kStateDragging || m_state == kStateHover) {
            DrawHandles(canvas, style, screen);
        }
        if (screen.size() < 2) {
            return;
        }
        const std::vector<POINT> drawn(screen.begin(), screen.end() - 1);
        canvas.DrawPolygon(style.pen, ToPointFs(drawn));
        // Before the release there is no label point and the outline is still growing.
        if (m_state == kStateCreating) {
            return;
        }
        const std::string text = StatisticsText(image);
        // Without a shortened outline there is no region to lead from.
        const std::vector<POINT> shortened = ShortenedOutline(screen);
        std::optional<POINT> leaderStart;
        if (!shortened.empty()) {
            const auto [low, high] = BoundingBox(shortened);
            leaderStart = Midpoint(low, high);
        }
        DrawStatisticsLabel(canvas, style, m_state, m_roi, text, screen.back(), leaderStart);
    });
}

void CAnnotationFreehandROI::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    // Excluded areas are the ones redrawn, and an empty region redraws the whole view, which is
    // the choice outside the idle state or before a label box exists.
    if (m_state != kStateIdle || m_roi.label.current.IsEmpty()) {
        region.MakeEmpty();
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        const std::vector<POINT> shortened = ShortenedOutline(screen);
        if (!shortened.empty()) {
            const auto [low, high] = BoundingBox(shortened);
            region.Exclude(Grown(low.x, low.y, high.x, high.y));
        }
        const RECT& label = m_roi.label.current;
        region.Exclude(Grown(label.left, label.top, label.right, label.bottom));
    });
}

} // namespace mervok::tarn::annotation
