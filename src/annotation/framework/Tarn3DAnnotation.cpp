/*
 * Keeps an annotation's points as patient-space vectors in m_points3d and reroutes the base's
 * screen input to them. Screen positions are converted by the image and stored through the virtual
 * 3D setters; hit testing goes the other way, projecting the stored points and reusing the base's
 * handle test. A drag runs through BeginDrag, OnMouseDrag and EndDrag, with m_lastDragPoint3d
 * carrying the pointer's patient position between steps. XML reading and writing let the base go
 * first and stop when it returns 0.
 */
#include "annotation/framework/Tarn3DAnnotation.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"

#include "common/TarnException.h"

#include <algorithm>

namespace mervok::tarn::annotation {

CTarn3DAnnotation::CTarn3DAnnotation(std::string typeName) : CTarnAnnotation(std::move(typeName)) {}

void CTarn3DAnnotation::AddScreenPoint(CTarnImage& image, int x, int y)
{
    CVector3 p;
    if (!image.ScreenToPatient(POINT{x, y}, p)) {
        throw Exception("Not a 3D Point");
    }
    AddPoint3D(p);
}

void CTarn3DAnnotation::AddPoint(POINT) {}

void CTarn3DAnnotation::SetScreenPoints(CTarnImage& image, std::vector<POINT> screenPoints)
{
    // Converted into a separate list, so when the conversion fails the stored points are still the
    // old ones.
    std::vector<CVector3> points;
    if (!image.ScreenToPatientPoints(screenPoints, points)) {
        throw Exception("Not a 3D Point");
    }
    SetPoints3D(points);
}

void CTarn3DAnnotation::SetPoints(const std::vector<POINT>&) {}

// A failed conversion is ignored here instead of thrown: handle drags arrive through this call,
// and the point then just stays where it was.
void CTarn3DAnnotation::SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint)
{
    CVector3 p;
    if (image.ScreenToPatient(screenPoint, p)) {
        SetPoint3D(index, p);
    }
}

void CTarn3DAnnotation::SetPoint(std::size_t, POINT) {}

void CTarn3DAnnotation::BeginDrag(CTarnImage& image, POINT screenPoint, int hitCode)
{
    EnterDragState(hitCode);
    CVector3 p;
    if (image.ScreenToPatient(screenPoint, p)) {
        // OnMouseDrag measures its first movement from this position.
        m_lastDragPoint3d = p;
    }
}

void CTarn3DAnnotation::EndDrag(bool commit)
{
    LeaveDragState(commit);
    m_lastDragPoint3d = CVector3::Zero();
}

int CTarn3DAnnotation::HitTest(CTarnImage& image, POINT screenPoint)
{
    if (m_state == kStateCreating) {
        return -1;
    }
    std::vector<POINT> screen;
    if (!image.PatientToScreenPoints(m_points3d, screen, nullptr)) {
        return 0;
    }
    // The hit code carries an index that a later drag applies to m_points3d, so the projected list
    // must keep the order of the stored points.
    return HandleHit(screen, screenPoint);
}

bool CTarn3DAnnotation::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    if (const std::optional<bool> done = DragHandleStep(image, screenPoint)) {
        return *done;
    }
    CVector3 p;
    if (!image.ScreenToPatient(screenPoint, p)) {
        return false;
    }
    // Moves the body by the step since the last event: from (10, 0, 5) to (12, 0, 4) shifts every
    // point by (2, 0, -1).
    Offset3D(p.x - m_lastDragPoint3d.x, p.y - m_lastDragPoint3d.y, p.z - m_lastDragPoint3d.z);
    m_lastDragPoint3d = p;
    return true;
}

int CTarn3DAnnotation::ToXML(xmlcc::ElementPtr& element)
{
    if (CTarnAnnotation::ToXML(element) == 0) {
        return 0;
    }
    try {
        if (!m_points3d.empty()) {
            xmlcc::ElementPtr points = AddXmlChild(element, "points3d", "unable to create new XML node:xPoints");
            // FromXML skips a points3d element whose count cannot be read, so this attribute is
            // required.
            points->AddAttribute("count", FormatText("%d", static_cast<int>(m_points3d.size())));
            for (const CVector3& p : m_points3d) {
                xmlcc::ElementPtr point = AddXmlChild(points, "point3d", "unable to create new XML node:xPoint");
                // "%f" writes six decimals, so finer digits are lost on a round trip.
                point->AddAttribute("x", FormatText("%f", p.x));
                point->AddAttribute("y", FormatText("%f", p.y));
                point->AddAttribute("z", FormatText("%f", p.z));
            }
        }
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CTarn3DAnnotation::FromXML(xmlcc::ElementPtr element)
{
    if (CTarnAnnotation::FromXML(element) == 0) {
        return 0;
    }
    try {
        for (const xmlcc::ElementPtr& points : element->GetChildren("points3d")) {
            const std::optional<std::size_t> count = XmlCount(*points);
            if (!count) {
                continue;
            }
            const xmlcc::ElementList children = points->GetChildren("point3d");
            // Takes the smaller of the stated and the actual number, which keeps the indexing
            // within the children: a count of 5 with 3 children reads 3, a count of 2 reads 2.
            const std::size_t n = std::min(*count, children.size());
            // Clearing per element means the last points3d with a usable count wins; lists are not
            // joined.
            m_points3d.clear();
            m_points3d.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                const xmlcc::Element& c = *children[i];
                const bool complete = c.FindAttribute("x") && c.FindAttribute("y") && c.FindAttribute("z");
                // A point lacking a coordinate becomes a default vector instead of being skipped,
                // so the points after it keep their indices.
                m_points3d.push_back(
                    complete ? CVector3{XmlDouble(c, "x", 0.0), XmlDouble(c, "y", 0.0), XmlDouble(c, "z", 0.0)}
                             : CVector3{});
            }
        }
        SetState(kStateIdle);
        return m_points3d.empty() ? 0 : 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

void CTarn3DAnnotation::AddPoint3D(const CVector3& point)
{
    m_points3d.push_back(point);
}

void CTarn3DAnnotation::SetPoints3D(const std::vector<CVector3>& points)
{
    m_points3d = points;
}

void CTarn3DAnnotation::SetPoint3D(std::size_t index, const CVector3& point)
{
    if (index < m_points3d.size()) {
        m_points3d[index] = point;
    } else if (index == m_points3d.size()) {
        m_points3d.push_back(point);
    }
}

void CTarn3DAnnotation::Offset3D(double dx, double dy, double dz)
{
    for (CVector3& p : m_points3d) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
    }
}

} // namespace mervok::tarn::annotation
