/*
 * Places a typed text on the image, anchored at one point. A dialog asks for the text on the first
 * click and again on a double click, but its extent is known only once Draw has measured it. Draw
 * leaves two results behind: m_bounds, in image coordinates, which moves with the anchor, goes
 * into the XML and fixes where later drawings start, and m_textBox, in screen coordinates, which
 * HitTest and AddUpdateRegion read. m_boundsPending asks the next Draw to fill in bounds that are
 * not known yet.
 */
#include "annotation/general/text/AnnotationText.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/UpdateRegions.h"
#include "annotation/framework/dialogs/AnnotationUi.h"
#include "annotation/framework/dialogs/InputDialogs.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"
#include "graphics/Path.h"

#include <algorithm>
#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// ToXML stores the degree sign as a grave accent and FromXML puts it back.
constexpr const char* kDegreeSign = "\xC2\xB0";
constexpr char kGraveAccent = '`';
// The text box reaches this far beyond the drawn text.
constexpr int kTextBoxMargin = 2;
// Added to the text's size before the fraction is dropped: a width of 40.6 gives 43.
constexpr double kTextBoxFar = 2.5;
// The update region around a text box, and around an anchor whose text was not drawn yet.
constexpr int kRegionMargin = 5;
constexpr double kUndrawnTextExtent = 999.0;
constexpr double kUpdateHandleSide = 2.5;

std::string Replaced(std::string text, std::string_view from, std::string_view to)
{
    // The search goes on behind the inserted text, so a replacement that holds the searched text
    // is not replaced again. The searched text must not be empty, or the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A size factor as the text is drawn with it: within the keys' range, 1.0 when it is not a number.
double UsableZoom(double zoom)
{
    // Checked first because std::clamp hands a NaN back unchanged.
    if (!std::isfinite(zoom)) {
        return 1.0;
    }
    return std::clamp(zoom, CAnnotationText::kSmallestZoom, CAnnotationText::kLargestZoom);
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

int CAnnotationText::HitTest(CTarnImage& image, POINT screenPoint)
{
    if (m_points.empty()) {
        return 0;
    }
    POINT anchor = m_points[0];
    if (!image.ImageToScreen(anchor)) {
        return 0;
    }
    // The box is the one the last Draw left, in screen coordinates; the distance to the anchor
    // lets the text be grabbed while that box is still empty.
    return PtInRect(m_textBox, screenPoint) || Distance(screenPoint, anchor) < kHandleHitDistance ? 1 : 0;
}

std::optional<std::string> CAnnotationText::AskText(const char* prompt, const std::string& initial)
{
    CTarnInputBox input(prompt, initial);
    // Cancelling and confirming an empty entry come out alike, so the callers do not store an
    // empty text.
    if (AnnotationUi().DoModal(input) != DialogResult::Ok || input.value.empty()) {
        return std::nullopt;
    }
    return input.value;
}

bool CAnnotationText::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (!m_points.empty()) {
        return false;
    }
    // Asked before the point is added: a cancelled entry leaves a passive annotation without a
    // point, which Draw and HitTest pass over.
    const std::optional<std::string> text = AskText(kEntryPrompt, "");
    if (!text) {
        SetState(kStatePassive);
        return true;
    }
    m_text = *text;
    AddScreenPoint(image, screenPoint.x, screenPoint.y);
    SetState(kStateIdle);
    m_boundsPending = true;
    return true;
}

bool CAnnotationText::OnLButtonDblClk(CTarnImage& image, POINT screenPoint)
{
    if (HitTest(image, screenPoint) <= 0) {
        return false;
    }
    const std::optional<std::string> text = AskText(kEditPrompt, m_text);
    if (!text) {
        return false;
    }
    m_text = *text;
    // The old box belongs to the old text; emptied, it makes AddUpdateRegion take the large
    // assumed area until the next Draw.
    m_textBox = RECT{};
    m_boundsPending = true;
    return true;
}

bool CAnnotationText::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key == kKeyLarger) {
        m_dZoom = std::min(m_dZoom + kZoomStep, kLargestZoom);
        return true;
    }
    if (key == kKeySmaller) {
        m_dZoom = std::max(m_dZoom - kZoomStep, kSmallestZoom);
        return true;
    }
    return false;
}

bool CAnnotationText::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    // A width of 0 means no bounds are known yet, so the base drag is enough.
    if (m_bounds.w == 0.0f) {
        return CTarnAnnotation::OnMouseDrag(image, screenPoint);
    }
    POINT p = screenPoint;
    if (m_state != kStateDragging || m_dragHitCode < 1 || !image.ScreenToImage(p)) {
        return false;
    }
    // The differences are taken in 64 bits so that points far apart cannot overflow an int. From
    // (100, 100) to (103, 98) the step is 3 and -2.
    const int dx = ClampToInt(std::int64_t(p.x) - m_lastDragPoint.x),
              dy = ClampToInt(std::int64_t(p.y) - m_lastDragPoint.y);
    m_lastDragPoint = p;
    // Bounds and anchor move by the same step; moving only one would pull the text away from its
    // handle.
    m_bounds.x += float(dx);
    m_bounds.y += float(dy);
    Offset(dx, dy);
    return true;
}

std::optional<POINT> CAnnotationText::DrawingOrigin(CTarnImage& image, POINT anchor)
{
    // Written as a negation so that a NaN width also falls back to the anchor.
    if (!(m_bounds.w > 0.0f)) {
        return anchor;
    }
    m_boundsPending = false;
    const std::optional<POINT> topLeft = PointOf(TruncToInt(m_bounds.x), TruncToInt(m_bounds.y));
    const std::optional<POINT> bottomRight =
        PointOf(TruncToInt(double(m_bounds.x) + m_bounds.w), TruncToInt(double(m_bounds.y) + m_bounds.h));
    if (!topLeft || !bottomRight) {
        return std::nullopt;
    }
    std::vector<POINT> corners{*topLeft, *bottomRight};
    if (!image.ImageToScreenPoints(corners)) {
        return std::nullopt;
    }
    // A flipped image can swap the corners: mapped to (300, 50) and (200, 80), they give the
    // origin (200, 50).
    return POINT{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y)};
}

void CAnnotationText::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    if (m_points.empty()) {
        return;
    }
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const bool marked = m_state != kStateIdle && m_state != kStateCreating;
        if (marked) {
            DrawHandles(canvas, style, {screen[0]});
        }
        graphics::Font font = style.font;
        if (m_dZoom != 1.0) {
            font = graphics::Font(kLabelFontFamily, float(font.GetSize() * UsableZoom(m_dZoom)),
                                  graphics::FontStyle::Bold, font.GetUnit());
        }
        // Has to come before the m_boundsPending test below, since known bounds clear that flag.
        const std::optional<POINT> origin = DrawingOrigin(image, screen[0]);
        // An origin that cannot be mapped skips the text and leaves the last text box in place.
        if (!origin) {
            return;
        }
        const graphics::SizeF size = canvas.MeasureString(m_text, font);
        if (m_boundsPending) {
            // The far corner is measured on the screen and taken back to the image. With the
            // anchor at (100, 100) and the corner at (180, 120) in image coordinates, the bounds
            // become x 100, y 100, w 80, h 20. When the mapping fails the flag stays set and the
            // next Draw tries again.
            std::optional<POINT> far = PointOf(TruncToInt(origin->x + size.width), TruncToInt(origin->y + size.height));
            if (far && image.ScreenToImage(*far)) {
                const POINT q = *far;
                m_boundsPending = false;
                const POINT p = m_points[0];
                m_bounds = {float(std::min(p.x, q.x)), float(std::min(p.y, q.y)), float(std::fabs(double(p.x) - q.x)),
                            float(std::fabs(double(p.y) - q.y))};
            }
        }
        DrawShadowText(canvas, font, style.brush, m_text, ToPointF(*origin));
        // For an origin x of 50 and a width of 40.6 the box runs from 48 to 93. Edges that fit no
        // RECT leave the earlier box.
        if (const std::optional<RECT> box =
                RectOfEdges(double(origin->x) - kTextBoxMargin, double(origin->y) - kTextBoxMargin,
                            double(origin->x) + std::trunc(size.width + kTextBoxFar),
                            double(origin->y) + std::trunc(size.height + kTextBoxFar))) {
            m_textBox = *box;
        }
        if (marked) {
            canvas.DrawRectangle(style.pen, m_textBox.ToRectF());
        }
    });
}

void CAnnotationText::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    if (m_points.empty()) {
        return;
    }
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& screen) {
        const double width = GetPenWidth(image, m_textMode) + 2.0;
        const bool marked = m_state != kStateIdle && m_state != kStateCreating;
        const POINT p = screen[0];
        if (marked) {
            ExcludeSquare(region, ToPointF(p), kUpdateHandleSide * width);
        }
        // A known box grows by 5 on each side, so one 45 wide becomes 55.
        const graphics::RectF area =
            IsRectEmpty(m_textBox)
                ? graphics::RectF(double(p.x) - kTextBoxMargin, double(p.y) - kTextBoxMargin, kUndrawnTextExtent,
                                  kUndrawnTextExtent)
                : graphics::RectF(double(m_textBox.left) - kRegionMargin, double(m_textBox.top) - kRegionMargin,
                                  double(m_textBox.Width() + 2 * kRegionMargin),
                                  double(m_textBox.Height() + 2 * kRegionMargin));
        region.Exclude(area);
        // The frame's stroke lies partly outside the rectangle, so its widened outline is taken
        // out as well.
        if (marked) {
            graphics::Path outline;
            outline.AddRectangle(area);
            outline.Widen(graphics::Pen(graphics::Color(GetColor(false)), width), 0.25);
            region.Exclude(outline);
        }
    });
}

int CAnnotationText::ToXML(xmlcc::ElementPtr& element)
{
    try {
        if (CTarnAnnotation::ToXML(element) == 0) {
            TARN_THROW("unable to convert annotation to XML");
        }
        if (!element) {
            TARN_THROW("InValid ElementPtr (Root Node) Not Supported");
        }
        // A text of blanks only goes into a CDATA section: a reader drops blank element text.
        const std::string text = Replaced(m_text, kDegreeSign, std::string_view(&kGraveAccent, 1));
        if (!element->AppendChild(std::make_shared<xmlcc::Element>("text", text, IsBlank(text)))) {
            TARN_THROW("Unable to create new xml node");
        }
        const xmlcc::ElementPtr bounds = AddXmlChild(element, "bounds", "Unable to create new xml node");
        for (const auto& [name, value] : {std::pair{"x", m_bounds.x}, std::pair{"y", m_bounds.y},
                                          std::pair{"w", m_bounds.w}, std::pair{"h", m_bounds.h}}) {
            if (!bounds->AddAttribute(name, FormatText("%.2f", double(value)))) {
                TARN_THROW("Unable to create new xml node");
            }
        }
        if (!bounds->AddAttribute("m_dZoom", FormatText("%.2f", m_dZoom))) {
            TARN_THROW("Unable to create new xml node: m_dZoom");
        }
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CAnnotationText::FromXML(xmlcc::ElementPtr element)
{
    try {
        if (!element) {
            return CTarnAnnotation::FromXML(element);
        }
        // The text may stand in a child or directly in the element; with neither, or with an empty
        // child, reading ends with 0.
        if (const xmlcc::ElementPtr text = element->FindChild("text")) {
            m_text = text->GetText();
        } else if (!element->GetText().empty()) {
            m_text = element->GetText();
        } else {
            return 0;
        }
        if (m_text.empty()) {
            return 0;
        }
        m_text = Replaced(m_text, std::string_view(&kGraveAccent, 1), kDegreeSign);
        const xmlcc::ElementPtr bounds = element->FindChild("bounds");
        // All four are needed before any is used; otherwise the bounds and the size factor stay as
        // they were.
        if (bounds && bounds->FindAttribute("x") && bounds->FindAttribute("y") && bounds->FindAttribute("w") &&
            bounds->FindAttribute("h")) {
            const Bounds read{float(XmlDouble(*bounds, "x", 0.0)), float(XmlDouble(*bounds, "y", 0.0)),
                              float(XmlDouble(*bounds, "w", 0.0)), float(XmlDouble(*bounds, "h", 0.0))};
            // Bounds that are not numbers would place the text nowhere: they count as unknown.
            const bool finite =
                std::isfinite(read.x) && std::isfinite(read.y) && std::isfinite(read.w) && std::isfinite(read.h);
            // Empty bounds have a width of 0, which makes DrawingOrigin start at the anchor.
            m_bounds = finite ? read : Bounds{};
            m_dZoom = UsableZoom(XmlDouble(*bounds, "m_dZoom", 1.0));
        }
        // The base reads last and decides the result, so text and bounds can already be replaced
        // when it gives 0.
        return CTarnAnnotation::FromXML(element);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

} // namespace mervok::tarn::annotation
