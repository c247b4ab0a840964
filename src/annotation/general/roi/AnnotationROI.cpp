/*
 * Creates, picks, drags and draws an ellipse with its statistics text. Points are kept in image
 * coordinates and converted for each draw, while the label rectangle is in screen coordinates and
 * comes from the last draw, so HitTest depends on Draw having run. Whatever moves the ellipse
 * marks m_roi stale, and the next Draw asks the image again through StatisticsText.
 */
#include "annotation/general/roi/AnnotationROI.h"

#include "annotation/framework/PointConversions.h"
#include "annotation/general/shapes/ShapeBodies.h"
#include "annotation/general/shapes/ShapeDrawing.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>

namespace mervok::tarn::annotation {

namespace {
constexpr std::size_t kMovingCorner = 1;
constexpr std::size_t kLabelPoint = 2;

POINT BottomRight(POINT a, POINT b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}
} // namespace

// m_lastDragPoint is in image coordinates, so the pointer is converted before the two are
// subtracted. With a last drag point of (100, 50) and the pointer now at (104, 47), the label
// moves by (4, -3). The differences are taken in 64 bits because far-apart int coordinates could
// overflow.
void CAnnotationROI::SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint)
{
    m_roi.statisticsDirty = true;
    if (index != kLabelPoint) {
        CTarnAnnotation::SetScreenPoint(image, index, screenPoint);
        return;
    }
    POINT p = screenPoint;
    if (image.ScreenToImage(p)) {
        MovePoint(kLabelPoint, ClampToInt(std::int64_t(p.x) - m_lastDragPoint.x),
                  ClampToInt(std::int64_t(p.y) - m_lastDragPoint.y));
        m_lastDragPoint = p;
    }
    m_roi.statisticsDirty = false;
}

int CAnnotationROI::HitTest(CTarnImage& image, POINT screenPoint)
{
    // The ellipse is asked first, so its handles and inside win where the label lies over them.
    if (const int code = EllipseHitTest(*this, image, screenPoint, EllipseBody::Inside); code != 0) {
        return code;
    }
    return m_roi.label.current.Contains(screenPoint) ? kHitLabel : 0;
}

// The corners may come in either order: with (10, 40) and (30, 20) the label goes to (30, 40).
// With two points the label is appended, with three it is replaced, so repeated moves keep a
// single label point.
void CAnnotationROI::PlaceCornerAndLabel(CTarnImage& image, POINT screenPoint)
{
    SetScreenPoint(image, kMovingCorner, screenPoint);
    const POINT label = BottomRight(m_points[0], m_points[kMovingCorner]);
    if (m_points.size() == 3) {
        SetPoint(kLabelPoint, label);
    } else {
        CTarnAnnotation::AddPoint(label);
    }
}

bool CAnnotationROI::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (m_points.empty()) {
        // All three points start at the click, so that moves before the second click already find
        // a corner and a label to place.
        for (int i = 0; i < 3; ++i) {
            AddScreenPoint(image, screenPoint.x, screenPoint.y);
        }
        return false;
    }
    if (m_points.size() >= 2) {
        PlaceCornerAndLabel(image, screenPoint);
        SetState(kStateIdle);
    }
    return true;
}

bool CAnnotationROI::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnMouseMove(image, screenPoint);
    }
    if (m_points.size() >= 2) {
        m_roi.statisticsDirty = true;
        PlaceCornerAndLabel(image, screenPoint);
    }
    return true;
}

bool CAnnotationROI::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateDragging) {
        return false;
    }
    m_roi.statisticsDirty = true;
    const int code = m_dragHitCode;
    if (code == kHitLabel) {
        SetScreenPoint(image, kLabelPoint, screenPoint);
        return true;
    }
    if (code == kShapeBodyHit || (code >= 102 && code <= 105)) {
        return EllipseDrag(*this, image, screenPoint);
    }
    if (code >= kHitHandle) {
        m_roi.statisticsDirty = false;
    }
    return false;
}

std::string CAnnotationROI::StatisticsText(CTarnImage& image)
{
    // A clean flag is not enough: a label drag clears it even when no answer was ever cached, and
    // the empty text then still leads to a new request.
    if (!m_roi.statisticsDirty && !m_roi.statisticsText.empty()) {
        return m_roi.statisticsText;
    }
    const POINT a = m_points[0];
    const POINT b = m_points[kMovingCorner];
    return ComputeStatisticsText(image, m_roi, [&](RegionStatistics* record) {
        return image.GetRegionStatistics(kRegionShapeEllipse, a, b, record);
    });
}

void CAnnotationROI::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.size() < 2) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& converted) {
        std::vector<POINT> screen = converted;
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        if (screen.size() == 3) {
            canvas.FillRectangle(style.brush, HandleSquare(ToPointF(screen[kLabelPoint]), style.penWidth));
        }
        DrawCornerOutline(canvas, style, m_state, screen[0], screen[1], CornerShape::Ellipse);
        const std::string text = StatisticsText(image);
        // The new point enters m_points after the conversion, so the screen list has to be
        // extended by hand before its index 2 is read below.
        if (screen.size() < 3) {
            const POINT label = BottomRight(m_points[0], m_points[kMovingCorner]);
            CTarnAnnotation::AddPoint(label);
            POINT onScreen = label;
            if (!image.ImageToScreen(onScreen)) {
                return;
            }
            screen.push_back(onScreen);
        }
        DrawStatisticsLabel(canvas, style, m_state, m_roi, text, screen[kLabelPoint], Midpoint(screen[0], screen[1]));
    });
}

void CAnnotationROI::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

} // namespace mervok::tarn::annotation
