// What the cervical and lumbar Penning reports share: a report box (placed with one click, hit at its corner,
// body and anchor, dragged by its body) whose text, composed from the study's Penning films, stands at the
// anchor in the bold monospaced font so its fixed-width rows line up; the verbose flag is kept in the XML.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/WinRect.h"

#include <string>

namespace mervok::tarn::annotation {

class CPenningReport : public CTarnAnnotation {
public:
    static constexpr KeyCode kKeyNorms = 'S';
    static constexpr KeyCode kKeyVerbose = 'V';

    // 1 inside the box or near the anchor, else 100 near the box's top-right corner, else 0.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // While being created the first click places the anchor; afterwards the base handling.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // A drag of the box (code 1) moves the whole report; the corner moves nothing.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Excludes the anchor handle and the box.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;

    bool IsVerbose() const { return m_verbose; }
    RECT GetBox() const { return m_box; }

protected:
    explicit CPenningReport(std::string typeName) : CTarnAnnotation(std::move(typeName)) {}
    CPenningReport(const CPenningReport&) = default;

    // The whole report text for the films of the image.
    virtual std::string ComposeReport(CTarnImage& image) const = 0;
    // The report's own flags beside "verbose_table", written before it and read before the base part.
    virtual void WriteOwnFlags(const xmlcc::ElementPtr&) const {}
    virtual void ReadOwnFlags(const xmlcc::Element&) {}

    bool m_verbose = false;
    RECT m_box{};
};

// A flag is true exactly when its child's "value" is "true"; a missing child or value leaves it.
void ReadPenningFlag(const xmlcc::Element& parent, const char* name, bool& flag);

} // namespace mervok::tarn::annotation
