#include "annotation/chiro/penning/PenningReport.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

namespace mervok::tarn::annotation {

namespace {

constexpr double kNearAnchor = 5.0; // screen pixels
constexpr int kBoxMargin = 5;
constexpr double kHandleExtent = 1.25; // pen widths each way of the anchor

} // namespace

int CPenningReport::HitTest(CTarnImage& image, POINT screenPoint)
{
    std::vector<POINT> s;
    if (!ScreenPoints(image, s) || s.empty()) {
        return 0;
    }
    if (m_box.Contains(screenPoint) || Distance(s[0], screenPoint) < kNearAnchor) {
        return kHitBox;
    }
    return Distance(POINT{m_box.right, m_box.top}, screenPoint) < kNearAnchor ? kHitHandle : 0;
}

bool CPenningReport::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    return PlaceSingleClick(*this, image, screenPoint);
}

bool CPenningReport::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateDragging || m_dragHitCode != kHitBox) {
        return false;
    }
    POINT p = screenPoint;
    if (!image.ScreenToImage(p)) {
        return false;
    }
    Offset(TruncToInt(double(p.x) - m_lastDragPoint.x), TruncToInt(double(p.y) - m_lastDragPoint.y));
    m_lastDragPoint = p;
    return true;
}

void CPenningReport::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        if (s.empty()) {
            return;
        }
        DrawingStyle style = MakeDrawingStyle(image, *this);
        const graphics::Font font = graphics::Font::GenericMonospace(
            GetFontSize(image, m_textMode, m_selected), graphics::FontStyle::Bold, GetFontUnit(m_textMode));
        const graphics::PointF anchor = ToPointF(s[0]);
        if (m_state != kStateIdle && m_state != kStateCreating) {
            canvas.FillRectangle(style.brush, HandleSquare(anchor, style.penWidth));
        }
        const std::string text = ComposeReport(image);
        DrawShadowText(canvas, font, style.brush, text, anchor);
        const graphics::SizeF size = canvas.MeasureString(text, font);
        m_box = {AddClamped(s[0].x, -kBoxMargin), AddClamped(s[0].y, -kBoxMargin),
                 AddClamped(s[0].x, TruncToInt(size.width + kBoxMargin)),
                 AddClamped(s[0].y, TruncToInt(size.height + kBoxMargin))};
        style.pen.SetDashStyle(graphics::DashStyle::Dash);
        canvas.DrawRectangle(style.pen, m_box.ToRectF());
    });
}

void CPenningReport::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    UpdateRegionInToolFrame(image, m_points, [&](const std::vector<POINT>& s) {
        if (s.empty()) {
            return;
        }
        const double w = GetPenWidth(image, m_textMode);
        if (m_state != kStateIdle && m_state != kStateCreating) {
            region.Exclude(graphics::RectF(s[0].x - kHandleExtent * w, s[0].y - kHandleExtent * w,
                                           2 * kHandleExtent * w, 2 * kHandleExtent * w));
        }
        if (m_box.IsEmpty()) {
            region.MakeEmpty();
            return;
        }
        const int v = RoundToInt(5 * w) + kBoxMargin;
        region.Exclude(graphics::RectF(double(s[0].x) - v, double(s[0].y) - v, double(m_box.Width() + v),
                                       double(m_box.Height() + v)));
    });
}

int CPenningReport::ToXML(xmlcc::ElementPtr& element)
{
    try {
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        if (CTarnAnnotation::ToXML(element) == 0) {
            throw Exception("unable to convert annotation to XML");
        }
        WriteOwnFlags(element);
        WritePenningFlag(element, "verbose_table", m_verbose);
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CPenningReport::FromXML(xmlcc::ElementPtr element)
{
    if (element) {
        ReadOwnFlags(*element);
        ReadPenningFlag(*element, "verbose_table", m_verbose);
    }
    return CTarnAnnotation::FromXML(element);
}

void WritePenningFlag(const xmlcc::ElementPtr& parent, const char* name, bool flag)
{
    const xmlcc::ElementPtr child = AddXmlChild(parent, name, "Unable to create new xml node");
    if (!child->AddAttribute("value", flag ? "true" : "false")) {
        throw Exception("Unable to create new xml attribute");
    }
}

void ReadPenningFlag(const xmlcc::Element& parent, const char* name, bool& flag)
{
    if (const xmlcc::ElementPtr child = parent.FindChild(name)) {
        if (const xmlcc::AttributePtr value = child->FindAttribute("value")) {
            flag = value->GetValue() == "true";
        }
    }
}

} // namespace mervok::tarn::annotation
