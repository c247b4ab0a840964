/*
 * Collects landmarks and, at each drawing with two or more of them, fits one straight line through
 * the whole set, so no fitted line is stored. Clicks do not complete the figure; creation ends
 * through FinishCreation, which Escape calls. The order of clicks matters to GetDirection, which
 * reads the points as consecutive pairs.
 */
#include "annotation/chiro/guides/AnnotationChiroCenterLine.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <limits>
#include <strings.h>

namespace mervok::tarn::annotation {

namespace {

// The line reaches a hundred times the distance between its two crosses beyond the first: across any image.
constexpr double kAcrossImage = 100.0;

} // namespace

void CAnnotationChiroCenterLine::FinishCreation()
{
    if (m_state != kStateCreating) {
        return;
    }
    // Five clicks leave four points: GetDirection works on pairs, and a landmark without its
    // partner would still pull the fitted line.
    if (m_points.size() % 2 != 0) {
        m_points.pop_back();
    }
    SetState(kStateIdle);
}

bool CAnnotationChiroCenterLine::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    // No point count can reach this limit, so the number of clicks never ends creation.
    return PointPerClickCreationClick(*this, image, screenPoint, std::numeric_limits<std::size_t>::max());
}

bool CAnnotationChiroCenterLine::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key == kKeyEscape && m_state == kStateCreating) {
        FinishCreation();
        return true;
    }
    if (key == kKeyComma || key == kKeyPeriod) {
        m_bVertical = !m_bVertical;
        return true;
    }
    return false;
}

void CAnnotationChiroCenterLine::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        if (s.size() < 2) {
            return;
        }
        std::vector<POINT> ends(2);
        // Fitted on the image points, not on s, and converted afterwards. While creating, an
        // unpaired last point takes part too.
        FitLine(m_points, ends[0], ends[1], m_bVertical);
        if (!image.ImageToScreenPoints(ends)) {
            return;
        }
        for (const POINT& end : ends) {
            DrawCrossMark(canvas, style.pen, ToPointF(end), 2.0 * style.penWidth);
        }
        DrawExtendedLine(canvas, style.pen, ends[0], ends[1], kAcrossImage);
    });
}

void CAnnotationChiroCenterLine::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    // Emptying the region covers the whole view, as the line crosses all of it.
    region.MakeEmpty();
}

int CAnnotationChiroCenterLine::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element,
                     [this](const xmlcc::ElementPtr& e) { AddXmlValueChild(e, "vertical", m_bVertical ? "Y" : "N"); });
}

int CAnnotationChiroCenterLine::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [this](const xmlcc::Element& e) {
        if (const std::optional<std::string> value = XmlValueChild(e, "vertical")) {
            m_bVertical = strcasecmp(value->c_str(), "Y") == 0;
        }
    });
}

CVector3 CAnnotationChiroCenterLine::GetDirection() const
{
    CVector3 sum;
    for (std::size_t i = 0; i + 1 < m_points.size(); i += 2) {
        const POINT a = m_points[i], b = m_points[i + 1];
        // The pair (10,20), (50,20) adds (0,-40), which normalises to (0,-1). Longer pairs weigh
        // more, and a pair clicked in the opposite order subtracts, so each pair should start on
        // the same side.
        sum = sum.Add({double(b.y) - a.y, -(double(b.x) - a.x), 0.0});
    }
    sum.Normalize();
    return sum;
}

} // namespace mervok::tarn::annotation
