/*
 * Handles a report box on the image: placing, hitting, dragging, drawing, redraw area and XML. The
 * mouse and drawing methods pass the annotation and the shared m_box to the common report box
 * helpers, so hit test, drag and redraw work on the same rectangle. A derived class supplies the
 * text through ComposeReport and may add flags of its own to the XML.
 */
#include "annotation/chiro/penning/PenningReport.h"

#include "annotation/chiro/common/ReportBox.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "common/TarnException.h"

namespace mervok::tarn::annotation {

namespace {

constexpr double kHandleExtent = 1.25; // pen widths each way of the anchor

} // namespace

int CPenningReport::HitTest(CTarnImage& image, POINT screenPoint)
{
    // Inside the box or on the anchor first: a drag begun inside the box near its top right corner moves the
    // report rather than nothing.
    return ReportBoxHitTest(*this, image, screenPoint, m_box, ReportBoxHitOrder::BodyFirst);
}

bool CPenningReport::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PlaceReportBox(*this, image, screenPoint);
}

bool CPenningReport::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    return DragReportBoxBody(*this, image, screenPoint);
}

void CPenningReport::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    // The text is not stored in the report: the callback composes it from the image's films as
    // they stand at the time of drawing.
    DrawReportBox(
        image, canvas, *this, m_box, [&](const std::vector<POINT>&) { return ComposeReport(image); },
        ReportBoxFont::Monospace);
}

void CPenningReport::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    // The handle size is doubled because kHandleExtent counts one way only: a pen width of 2 gives
    // 5 pixels across. The box margin grows by five pen widths, or by nothing if that cannot be
    // rounded.
    const double w = GetPenWidth(image, m_textMode);
    ExcludeReportBoxFromRegion(image, region, *this, m_box, 2 * kHandleExtent * w,
                               RoundToInt(5 * w).value_or(0) + kReportBoxMargin);
}

int CPenningReport::ToXML(xmlcc::ElementPtr& element)
{
    // Every failure ends in the catch below, which logs it and returns 0; the element may by then
    // already hold some children.
    try {
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        if (CTarnAnnotation::ToXML(element) == 0) {
            throw Exception("unable to convert annotation to XML");
        }
        WriteOwnFlags(element);
        AddXmlValueChild(element, "verbose_table", m_verbose ? "true" : "false");
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CPenningReport::FromXML(xmlcc::ElementPtr element)
{
    // The flags are read before the base part, so they are set even if the base fails. A null
    // element skips them and leaves the return value to the base.
    if (element) {
        ReadOwnFlags(*element);
        ReadPenningFlag(*element, "verbose_table", m_verbose);
    }
    return CTarnAnnotation::FromXML(element);
}

void ReadPenningFlag(const xmlcc::Element& parent, const char* name, bool& flag)
{
    if (const std::optional<std::string> value = XmlValueChild(parent, name)) {
        // The comparison is exact, so "True" or "1" clears the flag.
        flag = *value == "true";
    }
}

} // namespace mervok::tarn::annotation
