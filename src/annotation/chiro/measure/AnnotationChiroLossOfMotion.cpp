/*
 * Projects the third point onto the line through the first two and prints the distance from the
 * start to that foot. The measuring is done on image points, while the text and its box are placed
 * on the screen. Draw also rewrites the anchor point until a drag of the text sets m_textMoved,
 * and it stores the text's box, which HitTest and AddUpdateRegion read afterwards.
 */
#include "annotation/chiro/measure/AnnotationChiroLossOfMotion.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// The indices follow the order in which clicks add the points. The second point serves to give the
// line its direction; its distance from the start is not part of the measurement.
constexpr std::size_t kStart = 0;
constexpr std::size_t kDirection = 1;
constexpr std::size_t kMeasured = 2;
constexpr std::size_t kAnchor = 3;
constexpr std::size_t kHandledPoints = 3; // the text anchor has no handle
// Where the text sits relative to the line's start until the user moves it, in image pixels.
constexpr POINT kTextOffset{100, 10};
constexpr double kRegionMargin = 50.0;
constexpr double kRegionFallbackSize = 150.0;

} // namespace

AnnotationChiroLossOfMotion::AnnotationChiroLossOfMotion() : CTarnAnnotation(kTypeName) {}

int AnnotationChiroLossOfMotion::HitTest(CTarnImage& image, POINT screenPoint)
{
    const graphics::RectF& b = m_textBox;
    // A text never drawn has no box to grab.
    const bool drawn = b.width > 0.0 || b.height > 0.0;
    // All four edges count as inside, and the text is tested first, so it wins over a handle
    // beneath it.
    if (drawn && screenPoint.x >= RoundToInt(b.x) && screenPoint.x <= RoundToInt(b.x + b.width) &&
        screenPoint.y >= RoundToInt(b.y) && screenPoint.y <= RoundToInt(b.y + b.height)) {
        return kHitText;
    }
    return CTarnAnnotation::HitTest(image, screenPoint);
}

bool AnnotationChiroLossOfMotion::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (m_points.size() < 2) {
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        return false;
    }
    if (m_points.size() > 2) {
        return false;
    }
    // The same click is stored twice, as the measured point and as the anchor. The anchor needs no
    // place of its own yet, since Draw overwrites it while the text is unmoved.
    AddScreenPoint(image, screenPoint.x, screenPoint.y);
    AddScreenPoint(image, screenPoint.x, screenPoint.y);
    SetState(kStateDragging);
    return true;
}

bool AnnotationChiroLossOfMotion::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateDragging) {
        return false;
    }
    if (m_dragHitCode != kHitText) {
        return CTarnAnnotation::OnMouseDrag(image, screenPoint);
    }
    if (!DragPointStep(image, screenPoint, kAnchor)) {
        return false;
    }
    // Set after a successful step, so a failed drag does not detach the text from the line's
    // start.
    m_textMoved = true;
    return true;
}

void AnnotationChiroLossOfMotion::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, {screen.begin(), screen.begin() + std::min(screen.size(), kHandledPoints)});
        // Without all four points, or without a direction for the line, there is nothing to measure.
        if (m_state == kStateCreating || m_points.size() <= kAnchor || m_points[kStart] == m_points[kDirection]) {
            return;
        }
        const POINT p0 = m_points[kStart];
        // With the start at (100,100), the direction point at (200,100) and the measured point at
        // (150,140), u is (100,0) and v is (50,40). The factor is 5000 / 10000 = 0.5, so the foot
        // is (150,100), 50 pixels from the start. The test above keeps u.Dot(u) from being zero.
        const CVector3 u = VectorBetween(m_points[kDirection], p0);
        const CVector3 v = VectorBetween(m_points[kMeasured], p0);
        // The projection of v on u; a measured point on the start projects onto the start.
        const CVector3 m = u.ScaleXY(v.Dot(u) / u.Dot(u));
        const std::optional<POINT> foot = PointOf(RoundToInt(p0.x + m.x), RoundToInt(p0.y + m.y));
        if (!foot) {
            return;
        }
        double distance = 0.0;
        image.GetDistance(p0, *foot, distance);
        if (!m_textMoved) {
            m_points[kAnchor] = {AddClamped(p0.x, kTextOffset.x), AddClamped(p0.y, kTextOffset.y)};
        }
        // Converted here rather than taken from screen, which was made before the anchor was
        // rewritten above.
        POINT anchor = m_points[kAnchor];
        if (!image.ImageToScreen(anchor)) {
            return;
        }
        // Without a spacing the distance is in image pixels and says so.
        const std::string text = FormatText("%.0f%s", distance, LengthUnit(ReadToolSpacing(image)));
        const graphics::SizeF size = canvas.MeasureString(text, style.font);
        // The far edges are cut to whole pixels: an anchor at x 10 with a text 35.7 wide gives a
        // width of 35.
        m_textBox = {double(anchor.x), double(anchor.y), std::trunc(anchor.x + size.width) - anchor.x,
                     std::trunc(anchor.y + size.height) - anchor.y};
        DrawLabel(canvas, style, text, ToPointF(anchor));
    });
}

void AnnotationChiroLossOfMotion::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        const double side = 2.5 * (GetPenWidth(image, m_textMode) + 2.0);
        for (const POINT& p : screen) {
            ExcludeSquare(region, ToPointF(p), side);
        }
        if (m_state == kStateCreating || screen.empty()) {
            return;
        }
        const graphics::RectF& b = m_textBox;
        // A box still at (0,0) counts as not drawn yet. The area then runs from 50 pixels before
        // the line's start to 150 beyond it, so a start at (300,200) gives 250 to 450 across and
        // 150 to 350 down.
        if (b.x != 0.0 || b.y != 0.0) {
            const double left = std::round(b.x) - kRegionMargin;
            const double top = std::round(b.y) - kRegionMargin;
            region.Exclude(graphics::RectF::FromLTRB(left, top, std::round(b.x + b.width) + kRegionMargin,
                                                     std::round(b.y + b.height) + kRegionMargin));
        } else {
            const POINT s = screen[kStart];
            region.Exclude(graphics::RectF::FromLTRB(s.x - kRegionMargin, s.y - kRegionMargin,
                                                     s.x + kRegionFallbackSize, s.y + kRegionFallbackSize));
        }
    });
}

} // namespace mervok::tarn::annotation
