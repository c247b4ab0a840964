/*
 * Draws a two-point line with a segment name beside it and saves that name with the annotation.
 * The base line's click handling places the points; once it has left the state idle, the line
 * moves on to waiting for a name, which is picked by index from a fixed list. Drawing and XML
 * share this one stored name, and while it is empty the line is drawn without a label.
 */
#include "annotation/chiro/uc/AnnotationChiroUCSLINE.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/StaticTables.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "common/TarnException.h"

#include <any>
#include <cmath>
#include <optional>
#include <utility>

namespace mervok::tarn::annotation {

namespace {

// The drawn line reaches this many screen pixels back from point 1 towards point 0, and as far beyond it.
constexpr double kDrawnReach = 500.0;
// The name stands this far beyond point 1 along the line: 130 mm less a 10 mm margin.
constexpr double kLabelDistance = 130.0 - 10.0; // mm

} // namespace

CAnnotationChiroUCSLINE::CAnnotationChiroUCSLINE()
{
    m_type = kTypeName;
}

bool CAnnotationChiroUCSLINE::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (!CAnnotationLine::OnLButtonDown(image, screenPoint)) {
        return false;
    }
    // The base handler marks the end of creation by leaving the state idle, so this test must
    // follow its call.
    if (m_state == kStateIdle) {
        SetState(kStateChoosingSegment);
    }
    return true;
}

NamedValueList CAnnotationChiroUCSLINE::GetNamedValues() const
{
    return UCSegmentNames();
}

bool CAnnotationChiroUCSLINE::SelectNamedValue(int index)
{
    const NamedValueList& names = UCSegmentNames();
    if (index < 0 || std::size_t(index) >= names.size()) {
        return false;
    }
    m_sLineName = std::any_cast<std::string>(names[std::size_t(index)].value);
    return true;
}

void CAnnotationChiroUCSLINE::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        if (screen.size() < 2) {
            return;
        }
        graphics::PointF start, end;
        ExtendFromPoint(screen[1], screen[0], kDrawnReach, start, end);
        canvas.DrawLine(style.pen, start, end);
        if (m_sLineName.empty()) {
            return;
        }
        const Point2D along = (ToPoint2D(m_points[1]) - ToPoint2D(m_points[0])).Normalized();
        // Without a spacing the distance is counted in pixels, as every length is then.
        const double reach = kLabelDistance / ReadScreenSpacing(image).x; // screen pixels
        // Millimetres divided by millimetres per screen pixel: at 0.5 mm per pixel the name stands
        // 240 pixels beyond point 1.
        DrawLabel(canvas, style, m_sLineName,
                  {std::trunc(screen[1].x + along.x * reach), std::trunc(screen[1].y + along.y * reach)});
    });
}

void CAnnotationChiroUCSLINE::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

int CAnnotationChiroUCSLINE::ToXML(xmlcc::ElementPtr& element)
{
    try {
        // The throw lands in this method's own handler, so a failed base conversion is logged and
        // returned as 0, and no name child is added.
        if (CTarnAnnotation::ToXML(element) == 0) {
            throw Exception("unable to convert annotation to XML");
        }
        AddXmlValueChild(element, "sline", m_sLineName);
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CAnnotationChiroUCSLINE::FromXML(xmlcc::ElementPtr element)
{
    try {
        // A null element skips the name but still goes to the base reader, whose result is
        // returned; an element without the child keeps the name held so far.
        if (element) {
            if (std::optional<std::string> name = XmlValueChild(*element, "sline")) {
                m_sLineName = RepairDegreeSign(std::move(*name));
            }
        }
        return CTarnAnnotation::FromXML(element);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

} // namespace mervok::tarn::annotation
