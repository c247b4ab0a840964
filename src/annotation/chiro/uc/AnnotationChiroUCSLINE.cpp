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
        double screenX = 0.0, screenY = 0.0;
        if (m_sLineName.empty() || !image.GetScreenPixelSpacing(screenX, screenY)) {
            return;
        }
        const Point2D along = (ToPoint2D(m_points[1]) - ToPoint2D(m_points[0])).Normalized();
        const double reach = kLabelDistance / screenX; // screen pixels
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
        if (CTarnAnnotation::ToXML(element) == 0) {
            throw Exception("unable to convert annotation to XML");
        }
        const xmlcc::ElementPtr sline = AddXmlChild(element, "sline", "Unable to create new xml node");
        if (!sline->AddAttribute("value", m_sLineName)) {
            throw Exception("Unable to create new xml attribute");
        }
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CAnnotationChiroUCSLINE::FromXML(xmlcc::ElementPtr element)
{
    try {
        if (const xmlcc::ElementPtr sline = element ? element->FindChild("sline") : nullptr) {
            if (const auto value = sline->FindAttribute("value")) {
                m_sLineName = value->GetValue();
                if (!m_sLineName.empty() && m_sLineName.back() == '?') {
                    m_sLineName.replace(m_sLineName.size() - 1, 1, "\u00B0");
                }
            }
        }
        return CTarnAnnotation::FromXML(element);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

} // namespace mervok::tarn::annotation
