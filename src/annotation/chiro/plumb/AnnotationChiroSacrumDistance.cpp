/*
 * Measures how far three points lie sideways from the vertical through the first point and prints
 * the signed distances in a box. Clicks fill the point list, ComputeDistances turns it into the
 * stored distances, and GetResults returns those without computing again. Draw calls
 * ComputeDistances once four points exist, so a moved point or a reversed sign reaches the stored
 * results with the next drawing. Of its own state the class writes only the flip flag to XML, so
 * the distances must be computed again after loading.
 */
#include "annotation/chiro/plumb/AnnotationChiroSacrumDistance.h"

#include "annotation/chiro/common/HandleOnlyDrag.h"
#include "annotation/chiro/common/ReportBox.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/distance/LengthText.h"

namespace mervok::tarn::annotation {

namespace {

constexpr std::size_t kMeasuredPoints = 4;
constexpr std::size_t kAllPoints = 5;

} // namespace

bool CAnnotationChiroSacrumDistance::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    if (m_points.size() < kMeasuredPoints) {
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        return false;
    }
    if (m_points.size() == kMeasuredPoints) {
        AddScreenPoint(image, screenPoint.x, screenPoint.y);
        SetState(kStateDragging);
    }
    return true;
}

bool CAnnotationChiroSacrumDistance::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    return ToggleFlipOnKey(m_flipped, key);
}

bool CAnnotationChiroSacrumDistance::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    return DragHandleOnly(*this, image, screenPoint, kAllPoints);
}

bool CAnnotationChiroSacrumDistance::ComputeDistances(CTarnImage& image)
{
    if (m_points.size() < kMeasuredPoints) {
        return true;
    }
    // Each distance runs from the point to its foot on the vertical, at the point's own height.
    // With p0.x = 100 and a point at (130, 40) the foot is (100, 40); at 30 pixels apart the
    // result is -30, or 30 when flipped.
    const POINT p0 = m_points[0];
    bool millimetres = true;
    double distances[3] = {};
    for (std::size_t k = 1; k < kMeasuredPoints; ++k) {
        const POINT pk = m_points[k];
        double d = 0.0;
        // GetDistance stands left of && so that it still runs after an earlier point returned
        // false; the other way round d would stay 0. One false makes the whole result count as
        // pixels.
        millimetres = image.GetDistance({p0.x, pk.y}, pk, d) && millimetres;
        // Right of the plumb line counts negative, unless the convention is reversed.
        if (m_flipped ? pk.x < p0.x : pk.x > p0.x) {
            d = -d;
        }
        distances[k - 1] = d;
    }
    m_t12 = distances[0];
    m_c7 = distances[1];
    m_c1 = distances[2];
    return millimetres;
}

void CAnnotationChiroSacrumDistance::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandleCircles(canvas, style, s);
        // Set after the handle circles, so that only what follows is drawn with the dashed pen.
        style.pen.SetDashStyle(graphics::DashStyle::Dash);
        if (s.size() < kMeasuredPoints) {
            return;
        }
        // Refreshes the stored distances at four points already, before the box has a corner.
        ComputeDistances(image);
        // Depends on the order of the state values; outside this range the lines disappear while
        // the box is still drawn.
        if (m_state >= kStateCreating && m_state <= kStateHover) {
            canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(POINT{s[0].x, s[3].y}));
            for (std::size_t k = 1; k < kMeasuredPoints; ++k) {
                canvas.DrawLine(style.pen, ToPointF(POINT{s[0].x, s[k].y}), ToPointF(s[k]));
            }
        }
        if (s.size() != kAllPoints) {
            return;
        }
        const bool millimetres = ComputeDistances(image);
        const std::string text = "Gonstead - Sacrum Distances\n---------------------------------\nC1:\t" +
                                 LengthText(m_c1, millimetres) + "\nC7:\t" + LengthText(m_c7, millimetres) +
                                 "\nT12:\t" + LengthText(m_t12, millimetres);
        DrawBoxedText(canvas, style, text, s[4]);
    });
}

void CAnnotationChiroSacrumDistance::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

int CAnnotationChiroSacrumDistance::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element,
                     [&](const xmlcc::ElementPtr& e) { AddXmlValueChild(e, "flipped", m_flipped ? "true" : "false"); });
}

int CAnnotationChiroSacrumDistance::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        // A missing child keeps the current flag; text other than "true" clears it.
        if (const std::optional<std::string> value = XmlValueChild(e, "flipped")) {
            m_flipped = *value == "true";
        }
    });
}

std::vector<double> CAnnotationChiroSacrumDistance::GetResults() const
{
    return {m_c1, m_c7, m_t12};
}

} // namespace mervok::tarn::annotation
