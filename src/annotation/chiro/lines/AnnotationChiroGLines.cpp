/*
 * Draws a series of two-point lines and, between neighbours, measures the horizontal distance from
 * one line, extended, to the facing end of the other. Clicks add points until a repeated click or
 * Escape ends the creation. Each gap has an entry in m_boxes and one in m_userDefined, matched by
 * index, and drawing corrects both lengths before it uses them. Drawing stores a label's box in
 * image pixels, hit testing turns the box into a code, and dragging by that code moves the box and
 * stops its automatic layout. XML keeps boxes and flags in the same order.
 */
#include "annotation/chiro/lines/AnnotationChiroGLines.h"

#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace mervok::tarn::annotation {

namespace {

// How far a line is extended to find where it passes the measured point's height (source pixels).
constexpr double kExtension = 99999.0;
// The leader's layout next to the gap, in screen pixels: it starts this far from the anchor and runs to
// the far end; the text starts beyond it.
constexpr int kLeaderGap = 5;
constexpr int kLeaderEnd = 55;
constexpr int kTextStart = 65;
// Widens the measured text, and also insets the text from the left edge of a dragged box whose
// leader lies to its right.
constexpr int kTextPadding = 10;
constexpr double kArrowSize = 10.0;

// Where the line extended from a through b meets the horizontal through p, within the extension's reach;
// none when it never does. A line of no length has no direction to extend. A level line at p's height runs
// along the horizontal: the crossing is then its point nearest p (p itself when p lies on the extension), not
// some point of the shared stretch.
std::optional<Point2D> GapCrossing(POINT a, POINT b, POINT p)
{
    const std::optional<CVector3> direction = DirectionOf(VectorBetween(b, a));
    if (!direction) {
        return std::nullopt;
    }
    const CVector3& u = *direction;
    const Point2D from = ToPoint2D(a);
    // The extension starts at a and runs only towards b, so a height behind a is not met. From (0,
    // 0) through (10, 20), the height 40 is crossed at x = 20.
    const Point2D to{a.x + kExtension * u.x, a.y + kExtension * u.y};
    if (a.y == b.y) {
        // For a from x = 10 through x = 20 on p's height, the stretch is 10 to 99999: p at x = 5
        // gives the crossing x = 10, while p at x = 400 is its own crossing.
        const double lo = std::max(std::min(from.x, to.x), -kExtension);
        const double hi = std::min(std::max(from.x, to.x), kExtension);
        if (a.y != p.y || lo > hi) {
            return std::nullopt;
        }
        return Point2D{std::clamp(double(p.x), lo, hi), double(p.y)};
    }
    Point2D crossing;
    if (!SegmentIntersection(from, to, {-kExtension, double(p.y)}, {kExtension, double(p.y)}, &crossing)) {
        return std::nullopt;
    }
    return crossing;
}

} // namespace

void CAnnotationChiroGLines::FinishCreation()
{
    if (m_state != kStateCreating) {
        return;
    }
    // An odd count means the last point starts a line that has no end yet, so it is dropped; with
    // an even count the last line is kept as it stands.
    if (m_points.size() % 2 == 1) {
        m_points.pop_back();
    }
    SetState(kStateIdle);
}

int CAnnotationChiroGLines::HitTest(CTarnImage& image, POINT screenPoint)
{
    // Handles and whatever else the base class detects take precedence over the label boxes.
    const int code = CTarnAnnotation::HitTest(image, screenPoint);
    if (code != 0) {
        return code;
    }
    int hit = 0;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        POINT tl{m_boxes[i].left, m_boxes[i].top};
        POINT br{m_boxes[i].right, m_boxes[i].bottom};
        if (image.ImageToScreen(tl) && image.ImageToScreen(br) && tl.x <= screenPoint.x && screenPoint.x <= br.x &&
            tl.y <= screenPoint.y && screenPoint.y <= br.y) {
            // Box codes follow the codes of the point handles: with six points the two boxes get
            // kHitHandle + 6 and kHitHandle + 7. The loop does not stop at a match, so the later
            // of two overlapping boxes wins.
            hit = static_cast<int>(kHitHandle + m_points.size() + i);
        }
    }
    return hit;
}

// While creating, true is returned only once the state has left creation, either finished or
// passive after an exception. The first click adds two points, a start and an end at the same
// place; each later one adds a single point, so an even count means a line's end is being placed.
bool CAnnotationChiroGLines::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    try {
        const std::size_t n = m_points.size();
        if (n > 0 && n % 2 == 0) {
            POINT p = screenPoint;
            // A click on the start of the line being placed, compared in image pixels, discards
            // that line and finishes. With four points, a click on point 2 leaves points 0 and 1.
            if (image.ScreenToImage(p) && p == m_points[n - 2]) {
                m_points.resize(n - 2);
                SetState(kStateIdle);
                return true;
            }
        } else if (n >= 3) {
            // This click places the start of a second or later line and adds its end, which
            // completes a new gap: going from three points to four brings the first box.
            m_boxes.push_back({});
            m_userDefined.push_back(false);
        }
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        if (m_points.size() == 1) {
            AddScreenPoint(image, screenPoint.x, screenPoint.y);
        }
        return false;
    } catch (...) {
        LogCurrentException();
        SetState(kStatePassive);
        return true;
    }
}

bool CAnnotationChiroGLines::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key != kKeyEscape || m_state != kStateCreating) {
        return false;
    }
    FinishCreation();
    return true;
}

bool CAnnotationChiroGLines::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

bool CAnnotationChiroGLines::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateDragging) {
        return false;
    }
    const std::int64_t first = kHitHandle + std::int64_t(m_points.size());
    // Undoes the numbering of HitTest. Signed arithmetic lets a handle's code come out negative,
    // and such codes go to the base class.
    const std::int64_t box = std::int64_t(m_dragHitCode) - first;
    POINT p = screenPoint;
    if (box < 0 || box >= std::int64_t(m_boxes.size()) || !image.ScreenToImage(p)) {
        return CTarnAnnotation::OnMouseDrag(image, screenPoint);
    }
    m_userDefined[box] = true;
    // The box moves by the pointer's step since the last event, in image pixels like the box
    // itself; m_lastDragPoint must then advance, or the next event would add this step again.
    OffsetRect(m_boxes[box], std::int64_t(p.x) - m_lastDragPoint.x, std::int64_t(p.y) - m_lastDragPoint.y);
    m_lastDragPoint = p;
    return true;
}

void CAnnotationChiroGLines::MatchBoxesToGaps()
{
    const std::size_t lines = m_points.size() / 2;
    // Five points make two lines and one gap, the odd point counting for nothing. The test for
    // zero keeps the unsigned subtraction from wrapping.
    const std::size_t gaps = lines > 0 ? lines - 1 : 0;
    m_boxes.resize(gaps);
    m_userDefined.resize(gaps, false);
}

void CAnnotationChiroGLines::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    // Must precede the drawing of the gaps, because DrawGapLabel indexes both vectors by k without
    // checking.
    MatchBoxesToGaps();
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        const std::size_t lines = s.size() / 2;
        if (lines == 0) {
            return;
        }
        for (std::size_t i = 0; i < lines; ++i) {
            canvas.DrawLine(style.pen, ToPointF(s[2 * i]), ToPointF(s[2 * i + 1]));
        }
        std::vector<POINT> q = m_points;
        if (!image.ImageToSourcePoints(q)) {
            return;
        }
        // A first line drawn upward measures from the end of each line to the next line extended backwards.
        const bool upward = q[0].y > q[1].y;
        for (std::size_t k = 0; k + 1 < lines; ++k) {
            if (upward) {
                DrawGapLabel(image, canvas, k, q[2 * k + 3], q[2 * k + 2], q[2 * k + 1]);
            } else {
                // For k = 1 this extends the line from point 2 through point 3 to the height of
                // point 4; the upward case extends from point 5 through point 4 to the height of
                // point 3.
                DrawGapLabel(image, canvas, k, q[2 * k], q[2 * k + 1], q[2 * k + 2]);
            }
        }
    });
}

// Takes a, b and p in source pixels, measures there, and lays the label out in screen pixels. A
// box that was not dragged is computed from the gap and stored; a dragged one is read back and
// decides where the leader and text go.
void CAnnotationChiroGLines::DrawGapLabel(CTarnImage& image, graphics::Canvas& canvas, std::size_t k, POINT a, POINT b,
                                          POINT p)
{
    const std::optional<Point2D> found = GapCrossing(a, b, p);
    if (!found) {
        return;
    }
    const Point2D crossing = *found;
    const DrawingStyle style = MakeDrawingStyle(image, *this);
    // The crossing lies at p's height, so the offset is purely horizontal and the column spacing
    // alone scales it: a crossing at x = 20 and p at x = 30 give 10 times spacing.x.
    const double offset = std::hypot(crossing.x - p.x, crossing.y - p.y);
    const ToolSpacing spacing = ReadToolSpacing(image);
    const std::string text = FormatText("%.2f%s", offset * spacing.x, LengthUnit(spacing));
    const graphics::SizeF size = canvas.MeasureString(text, style.font);
    const double width = size.width + kTextPadding;
    // The extended line passes right of the measured point: the label goes to its left.
    const bool right = crossing.x - p.x > 0.0;
    const int textDy = static_cast<int>(-0.5 * size.height);

    POINT leaderStart, leaderEnd, tip, textAt;
    int farX = 0;
    const bool userDefined = m_userDefined[k];
    if (!userDefined) {
        POINT m = Midpoint(b, p);
        if (image.SourceToImage(m)) {
            image.ImageToScreen(m);
        }
        // With m.x = 200, a label on the left has its tip at 195, its leader's end at 145 and its
        // text ending there; on the right these are 205 and 255, with the text starting at 265.
        const int side = right ? -1 : 1;
        tip = {AddClamped(m.x, side * kLeaderGap), m.y};
        farX = AddClamped(m.x, side * kLeaderEnd);
        leaderStart = tip;
        leaderEnd = {farX, m.y};
        textAt = {right ? AddClamped(farX, -static_cast<std::int64_t>(width)) : AddClamped(m.x, kTextStart),
                  AddClamped(m.y, textDy)};
    } else {
        POINT tl{m_boxes[k].left, m_boxes[k].top};
        POINT br{m_boxes[k].right, m_boxes[k].bottom};
        image.ImageToScreen(tl);
        image.ImageToScreen(br);
        const int yc = static_cast<int>((std::int64_t(tl.y) + br.y) / 2);
        // The side still follows the measurement, not the drag, so moving points can swap leader
        // and text within a dragged box. The text is centred on the box's middle height.
        if (right) {
            leaderStart = {AddClamped(tl.x, std::int64_t(std::round(width)) + kTextPadding), yc};
            tip = {AddClamped(br.x, -kLeaderGap), yc};
            farX = tl.x;
            textAt = {AddClamped(tl.x, kTextPadding), AddClamped(yc, textDy)};
        } else {
            leaderStart = {AddClamped(tl.x, kLeaderEnd - kTextPadding), yc};
            tip = {AddClamped(tl.x, kLeaderGap), yc};
            farX = AddClamped(tl.x, kLeaderEnd);
            textAt = {AddClamped(tl.x, kTextStart), AddClamped(yc, textDy)};
        }
    }
    if (userDefined) {
        leaderEnd = tip;
    }
    canvas.DrawLine(style.pen, ToPointF(leaderStart), ToPointF(leaderEnd));
    // Only the sign and direction of the horizontal vector from the tip to farX matter to the
    // layout: it points from the tip back along the leader.
    DrawArrowHead(canvas, style.brush, kArrowSize * style.penWidth, tip, CVector3(double(farX) - tip.x, 0.0, 0.0));
    DrawLabel(canvas, style, text, ToPointF(textAt));
    // A dragged box keeps its stored corners; storing the layout again would shift it, since the
    // text and tip are inset from its edges.
    if (userDefined) {
        return;
    }
    POINT tl{std::min(tip.x, textAt.x), std::min(tip.y, textAt.y)};
    POINT br{std::max(tip.x, AddClamped(textAt.x, std::int64_t(std::round(width)))),
             std::max(tip.y, AddClamped(textAt.y, std::int64_t(std::round(size.height))))};
    // Both corners must convert before the box is replaced, so it never mixes old and new corners.
    if (image.ScreenToImage(tl) && image.ScreenToImage(br)) {
        m_boxes[k] = {tl.x, tl.y, br.x, br.y};
    }
}

void CAnnotationChiroGLines::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

int CAnnotationChiroGLines::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& e) {
        if (!m_boxes.empty()) {
            const xmlcc::ElementPtr labels =
                AddXmlChild(e, "custom_labels", "Unable to create new xml attribute: \"custom_labels\"");
            labels->AddAttribute("count", FormatText("%d", static_cast<int>(m_boxes.size())));
            for (const RECT& r : m_boxes) {
                const xmlcc::ElementPtr rect =
                    AddXmlChild(labels, "rect_point", "unable to create new XML node:rect_point");
                rect->AddAttribute("top_left_x", FormatText("%d", r.left));
                rect->AddAttribute("top_left_y", FormatText("%d", r.top));
                rect->AddAttribute("bottom_right_x", FormatText("%d", r.right));
                rect->AddAttribute("bottom_right_y", FormatText("%d", r.bottom));
            }
        }
        if (!m_userDefined.empty()) {
            const xmlcc::ElementPtr flags =
                AddXmlChild(e, "user_defined_rects", "Unable to create new xml attribute: \"user_defined_rects\"");
            flags->AddAttribute("count", FormatText("%d", static_cast<int>(m_userDefined.size())));
            // Flags carry no index of their own: their order is what ties them to the rectangles
            // above.
            for (const bool userDefined : m_userDefined) {
                AddXmlValueChild(flags, "is_user_defined", userDefined ? "true" : "false",
                                 "unable to create new XML node:is_user_defined");
            }
        }
    });
}

int CAnnotationChiroGLines::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        const xmlcc::ElementPtr labels = e.FindChild("custom_labels");
        const std::optional<std::size_t> count = labels ? XmlCount(*labels) : std::nullopt;
        if (!count) {
            return;
        }
        // The count is only a claim: the boxes are the children present, and storage grows with them.
        for (const xmlcc::ElementPtr& rect : labels->GetChildren("rect_point")) {
            m_boxes.push_back({XmlInt(*rect, "top_left_x", 0), XmlInt(*rect, "top_left_y", 0),
                               XmlInt(*rect, "bottom_right_x", 0), XmlInt(*rect, "bottom_right_y", 0)});
        }
        // Without the flags' element every box is laid out by the drawing.
        const xmlcc::ElementPtr flags = e.FindChild("user_defined_rects");
        // Flags are matched to boxes by position. Any shortfall is filled with false by
        // MatchBoxesToGaps at the next drawing, and surplus entries are cut off there.
        if (*count == 0 || !flags) {
            return;
        }
        for (const xmlcc::ElementPtr& flag : flags->GetChildren("is_user_defined")) {
            const xmlcc::AttributePtr value = flag->FindAttribute("value");
            m_userDefined.push_back(value && value->GetValue() == "true");
        }
    });
}

} // namespace mervok::tarn::annotation
