// The base part of the annotation XML and the id setter: every annotation writes and reads this part
// first and then its own attributes and children.
#include "annotation/framework/AnnotationIds.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnAnnotation.h"

#include "common/TarnException.h"

#include <algorithm>

namespace mervok::tarn::annotation {

// Gives 0 without logging while the annotation is still being created. A null element or a child
// that cannot be added is logged and also gives 0, and what was written by then stays in the
// element.
int CTarnAnnotation::ToXML(xmlcc::ElementPtr& element)
{
    if (m_state == kStateCreating) {
        return 0;
    }
    try {
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        element->AddAttribute("type", GetType());
        element->AddAttribute("colorset", FormatText("%d", m_colorSet));
        element->AddAttribute("id", m_id);
        if (!m_points.empty()) {
            xmlcc::ElementPtr points = AddXmlChild(element, "points", "unable to create new XML node:xPoints");
            points->AddAttribute("count", FormatText("%d", static_cast<int>(m_points.size())));
            for (const POINT& p : m_points) {
                xmlcc::ElementPtr point = AddXmlChild(points, "point", "unable to create new XML node:xPoint");
                point->AddAttribute("x", FormatText("%d", p.x));
                point->AddAttribute("y", FormatText("%d", p.y));
            }
        }
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int CTarnAnnotation::FromXML(xmlcc::ElementPtr element)
{
    try {
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        const xmlcc::AttributePtr id = element->FindAttribute("id");
        // The id and colour set are taken before the points are checked, so they stay changed even
        // when the element is refused.
        SetId(id && !id->GetValue().empty() ? id->GetValue() : MakeAnnotationId());
        if (const xmlcc::AttributePtr colorSet = element->FindAttribute("colorset")) {
            m_colorSet = ParseInt(colorSet->GetValue());
        }
        for (const xmlcc::ElementPtr& points : element->GetChildren("points")) {
            // Without a count the points held so far stay, while a count of 0 empties them. When
            // several points elements have a count, the last one wins.
            const std::optional<std::size_t> count = XmlCount(*points);
            if (!count) {
                continue;
            }
            const xmlcc::ElementList children = points->GetChildren("point");
            // The smaller number rules: a count of 6 with 4 point children reads 4, and a count of
            // 4 with 6 children reads the first 4.
            const std::size_t n = std::min(*count, children.size());
            if (n > kMaxPoints) {
                throw Exception(DrawingRefusal(GetType(), n, 0));
            }
            m_points.clear();
            m_points.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                const xmlcc::AttributePtr x = children[i]->FindAttribute("x");
                const xmlcc::AttributePtr y = children[i]->FindAttribute("y");
                // A point lacking x or y becomes 0,0 instead of being dropped, which keeps the
                // indices of the points after it.
                m_points.push_back(x && y ? POINT{ParseInt(x->GetValue()), ParseInt(y->GetValue())} : POINT{});
            }
        }
        // A refusal here leaves the annotation without points and, as SetState is not reached, in
        // the state it had.
        if (const std::string refusal = DrawingRefusal(GetType(), m_points.size(), LineLength()); !refusal.empty()) {
            m_points.clear();
            throw Exception(refusal);
        }
        SetState(kStateIdle);
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

void CTarnAnnotation::SetId(const std::string& id)
{
    // The old entry goes first, so the annotation is not still found under its former id. The
    // invalid id is neither removed nor put.
    if (m_id != InvalidAnnotationId()) {
        AnnotationIdRegistry::Remove(m_id);
    }
    m_id = id;
    if (m_id == InvalidAnnotationId()) {
        return;
    }
    // weak_from_this is empty until a shared_ptr owns the annotation, so an id set during
    // construction is filed with a reference that Find cannot lock.
    AnnotationIdRegistry::Put(m_id, weak_from_this());
}

} // namespace mervok::tarn::annotation
