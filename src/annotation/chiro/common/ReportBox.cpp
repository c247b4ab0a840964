/*
 * Places, hits, drags, composes and draws the text boxes that show analysis results. A box is
 * anchored at its first point, and its rectangle is known only after a draw has measured the text.
 * Hit testing and the update region then work from that stored rectangle, so they describe the
 * last drawn state. The free functions hold the behaviour, and the two classes at the end bind
 * them to a stored rectangle, a flip flag and a kept text.
 */
#include "annotation/chiro/common/ReportBox.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

#include <cstring>

namespace mervok::tarn::annotation {

namespace {

// A header shifted this far when the box's second point lies left of its anchor.
constexpr const char* kShiftedHeaderPrefix = "                                ";

bool HeaderShifted(const std::vector<POINT>& screen)
{
    // A box with only its anchor is never shifted.
    return screen.size() >= 2 && screen[0].x > screen[1].x;
}

} // namespace

bool PlaceReportBox(CTarnAnnotation& box, CTarnImage& image, POINT screenPoint)
{
    if (box.GetState() != CTarnAnnotation::kStateCreating) {
        // The qualified call bypasses virtual dispatch. CChiroPlainReportBox::OnLButtonDown calls
        // this function, so a virtual call would recurse without end.
        return box.CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    return PlaceSingleClick(box, image, screenPoint);
}

// Reports the top right corner as a handle and the rectangle or the anchor's surroundings as the
// body. Before the first draw the rectangle is empty, so only the anchor can be hit.
int ReportBoxHitTest(const CTarnAnnotation& box, CTarnImage& image, POINT screenPoint, const RECT& boxRect,
                     ReportBoxHitOrder order)
{
    std::vector<POINT> screen = box.GetPoints();
    if (screen.empty() || !image.ImageToScreenPoints(screen)) {
        return 0;
    }
    const bool drawn = !IsRectEmpty(boxRect);
    const bool corner =
        drawn && Distance({boxRect.right, boxRect.top}, screenPoint) < CTarnAnnotation::kHandleHitDistance;
    const bool body = (drawn && PtInRect(boxRect, screenPoint)) ||
                      Distance(screen[0], screenPoint) < CTarnAnnotation::kHandleHitDistance;
    // Near the corner but inside the rectangle both tests hold, and the order decides; just
    // outside it only the corner holds, and it wins in either order.
    if (corner && (order == ReportBoxHitOrder::CornerFirst || !body)) {
        return CTarnAnnotation::kHitHandle;
    }
    return body ? kReportBoxHitBody : 0;
}

bool DragReportBoxBody(CTarnAnnotation& box, CTarnImage& image, POINT screenPoint)
{
    // A corner drag returns false here, which leaves it to the caller.
    if (box.GetState() != CTarnAnnotation::kStateDragging || box.GetDragHitCode() != kReportBoxHitBody) {
        return false;
    }
    // The base drag of a body code moves every point (the anchor) by the pointer's image movement.
    return box.CTarnAnnotation::OnMouseDrag(image, screenPoint);
}

bool ToggleFlipOnKey(bool& flip, KeyCode key)
{
    if (key != kReportBoxKeyFlip && key != kReportBoxKeyFlipLower) {
        return false;
    }
    flip = !flip;
    return true;
}

void AddFlipXml(const xmlcc::ElementPtr& element, bool flip)
{
    AddXmlValueChild(element, "flip", FormatText("%d", flip ? 1 : 0));
}

void ReadFlipXml(const xmlcc::Element& element, bool& flip)
{
    if (const std::optional<std::string> value = XmlValueChild(element, "flip")) {
        // Only 1 sets the flag, any other number clears it, and a missing child leaves the default
        // in place.
        flip = ParseInt(*value) == 1;
    }
}

// Picks the entry of side whose letter matches the sign, with zero counted as R. With side {"L",
// "R"}, 2.5 gives index 1 and -2.5 gives index 0.
std::size_t ReportLetters::SignIndex(double value) const
{
    const char letter = value >= 0.0 ? 'R' : 'L';
    return side[0][0] == letter ? 0 : 1;
}

// Maps the image's origin and centre to the screen and returns the difference, whose signs tell
// how the view is mirrored. If the origin lands at x 500 and the centre at x 300, dx is -200: the
// image runs right to left.
ViewOrientation ProbeViewOrientation(CTarnImage& image)
{
    int width = 0, height = 0, bits = 0;
    image.GetImageSize(width, height, bits);
    POINT origin{0, 0};
    POINT centre{width / 2, height / 2};
    image.ImageToScreen(origin);
    image.ImageToScreen(centre);
    // Widening before the subtraction keeps far-apart screen coordinates from overflowing.
    return {std::int64_t(centre.x) - origin.x, std::int64_t(centre.y) - origin.y};
}

// Builds the header and the side letters that the rows use. With flip set, an unshifted box and dx
// >= 0, side is {"L", "R"} and the header starts with R; a negative dx gives L instead.
ReportStart StartReport(CTarnImage& image, const std::vector<POINT>& screen, bool flip, std::string_view title)
{
    const auto [dx, dy] = ProbeViewOrientation(image);

    ReportStart start;
    std::array<const char*, 2>& side = start.letters.side;
    if (flip) {
        side = {"L", "R"};
    }
    const char* letter = nullptr;
    if (HeaderShifted(screen)) {
        start.header = kShiftedHeaderPrefix;
        letter = dx < 0 ? side[1] : side[0];
    } else {
        letter = dx >= 0 ? side[1] : side[0];
    }
    start.header += letter;
    start.header += title;
    start.header += kReportRuleLine;
    // This swap must follow the choice of the header letter: a vertically mirrored view exchanges
    // the letters for the rows but not the one already in the header.
    if (dy < 0) {
        std::swap(side[0], side[1]);
    }
    return start;
}

std::string UnsidedReportHeader(const std::vector<POINT>& screen, std::string_view title)
{
    std::string header = HeaderShifted(screen) ? kShiftedHeaderPrefix : "";
    header += title;
    header += kReportRuleLine;
    return header;
}

// Draws the handle, then the text and frame over it, and stores the measured rectangle in boxRect.
// With no points boxRect keeps its old value. compose runs inside the frame because the header
// depends on the screen points.
void DrawReportBox(CTarnImage& image, graphics::Canvas& canvas, const CTarnAnnotation& box, RECT& boxRect,
                   const std::function<std::string(const std::vector<POINT>& screen)>& compose, ReportBoxFont face)
{
    DrawInToolFrame(image, canvas, box.GetPoints(), [&](const std::vector<POINT>& screen) {
        if (screen.empty()) {
            return;
        }
        DrawingStyle style = MakeDrawingStyle(image, box);
        if (face == ReportBoxFont::Monospace) {
            style.font =
                graphics::Font::GenericMonospace(style.font.GetSize(), graphics::FontStyle::Bold, style.font.GetUnit());
        }
        const POINT anchor = screen[0];
        const int state = box.GetState();
        // The anchor handle shows neither at rest nor during creation; ExcludeReportBoxFromRegion
        // repeats this condition and the two must agree.
        if (state != CTarnAnnotation::kStateIdle && state != CTarnAnnotation::kStateCreating) {
            canvas.FillRectangle(style.brush, HandleSquare(ToPointF(anchor), style.penWidth));
        }
        boxRect = DrawBoxedText(canvas, style, compose(screen), anchor);
    });
}

bool IsReportSourceOf(const CTarnAnnotation& annotation, std::string_view type)
{
    // The alias counts too, so a tool registered under another type can still feed a report.
    return annotation.GetType() == type || annotation.GetAliasTypeName() == type;
}

void ExcludeReportBoxFromRegion(CTarnImage& image, graphics::Region& region, const CTarnAnnotation& box,
                                const RECT& boxRect, double handleSide, int margin)
{
    UpdateRegionInToolFrame(image, box.GetPoints(), [&](const std::vector<POINT>& screen) {
        if (screen.empty()) {
            return;
        }
        const POINT anchor = screen[0];
        const int state = box.GetState();
        if (state != CTarnAnnotation::kStateIdle && state != CTarnAnnotation::kStateCreating) {
            region.Exclude(
                graphics::RectF(anchor.x - handleSide / 2, anchor.y - handleSide / 2, handleSide, handleSide));
        }
        // Without a measured rectangle the covered area is unknown, so the whole region is
        // emptied.
        if (boxRect.IsEmpty()) {
            region.MakeEmpty();
            return;
        }
        // The rectangle is placed from the current anchor and takes only its size from the last
        // draw, so it follows a box that has moved since.
        region.Exclude(graphics::RectF(double(anchor.x) - margin, double(anchor.y) - margin,
                                       double(boxRect.Width() + margin), double(boxRect.Height() + margin)));
    });
}

RECT MeasureReportBox(const graphics::Canvas& canvas, const graphics::Font& font, const std::string& text, POINT anchor)
{
    // The font must be the one the text is drawn with, or the frame will not fit. Clamped sums
    // keep an anchor near the integer limits from wrapping around.
    const graphics::SizeF size = canvas.MeasureString(text, font);
    return {AddClamped(anchor.x, -kReportBoxMargin), AddClamped(anchor.y, -kReportBoxMargin),
            AddClamped(anchor.x, static_cast<std::int64_t>(size.width + kReportBoxMargin)),
            AddClamped(anchor.y, static_cast<std::int64_t>(size.height + kReportBoxMargin))};
}

// The style is taken by value, so the dashed pen set for the frame does not reach the caller's
// style.
RECT DrawBoxedText(graphics::Canvas& canvas, DrawingStyle style, const std::string& text, POINT anchor)
{
    DrawLabel(canvas, style, text, ToPointF(anchor));
    const RECT box = MeasureReportBox(canvas, style.font, text, anchor);
    style.pen.SetDashStyle(graphics::DashStyle::Dash);
    canvas.DrawRectangle(style.pen, box.ToRectF());
    return box;
}

int CChiroPlainReportBox::HitTest(CTarnImage& image, POINT screenPoint)
{
    return ReportBoxHitTest(*this, image, screenPoint, m_box.current);
}

bool CChiroPlainReportBox::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PlaceReportBox(*this, image, screenPoint);
}

bool CChiroPlainReportBox::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    // Only the body can be dragged here; a corner hit from HitTest gives false.
    return DragReportBoxBody(*this, image, screenPoint);
}

void CChiroPlainReportBox::DrawFrame(CTarnImage& image, graphics::Canvas& canvas,
                                     const std::function<std::string(const std::vector<POINT>& screen)>& compose)
{
    DrawReportBox(image, canvas, *this, m_box.current, compose);
}

CChiroReportBox::CChiroReportBox(std::string typeName, bool defaultFlip)
    : CChiroPlainReportBox(std::move(typeName)),
      m_flip(defaultFlip)
{}

bool CChiroReportBox::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    return ToggleFlipOnKey(m_flip, key);
}

// Composes the report once and reuses it from kept, which the caller owns. Flip, view orientation
// and rows are read only when the text is built, so a change to them shows after kept is emptied
// or while m_textMode is -1.
void CChiroReportBox::DrawKeptReport(CTarnImage& image, graphics::Canvas& canvas, std::string& kept,
                                     std::string_view title,
                                     const std::function<std::string(const ReportLetters& letters)>& rows)
{
    DrawFrame(image, canvas, [&](const std::vector<POINT>& screen) {
        // Mode -1 rebuilds the text on every draw; an empty kept forces a build in the other
        // modes.
        if (m_textMode != -1 && !kept.empty()) {
            return kept;
        }
        const ReportStart start = StartReport(image, screen, m_flip, title);
        kept = start.header + rows(start.letters);
        return kept;
    });
}

} // namespace mervok::tarn::annotation
