// The upper-cervical S-line: a line drawn on the film with the segment name chosen for it ("I5" to "S6"),
// written beside the line; the ORTHO report prints the name.
#pragma once

#include "annotation/general/shapes/AnnotationLine.h"

#include <string>

namespace mervok::tarn::annotation {

class CAnnotationChiroUCSLINE : public CAnnotationLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_UC_SLINE";
    // After the completing click, until the host has the user choose the segment name.
    static constexpr int kStateChoosingSegment = 9;

    CAnnotationChiroUCSLINE();

    bool IsAnalysisMember() const override { return true; }
    // The line's clicks; the completing click leaves the line waiting for its segment name.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // The segment names, in their fixed order.
    NamedValueList GetNamedValues() const override;
    // The name of the entry at the index; false, and the name kept, for an index outside the list.
    bool SelectNamedValue(int index) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The line redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form, then the child "sline" with the name as its "value".
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;

    const std::string& GetSLineName() const { return m_sLineName; }

private:
    std::string m_sLineName;
};

} // namespace mervok::tarn::annotation
