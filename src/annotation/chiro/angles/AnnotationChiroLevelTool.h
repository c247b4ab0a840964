// A level check between two landmarks, horizontal or vertical: the segment, a dashed reference line from
// the first landmark along the level direction to the row (or column) of the second, and a two-line label
// with the tilt against the reference and the offset between the landmarks across it.
#pragma once

#include "annotation/general/shapes/AnnotationLine.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroLevelTool : public CAnnotationLine {
public:
    // The type name of both the horizontal and the vertical tool; "vertical" in the XML tells them apart.
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_LEVELTOOL";

    explicit CAnnotationChiroLevelTool(bool vertical) : m_bVertical(vertical) { m_type = kTypeName; }
    CAnnotationChiroLevelTool(const CAnnotationChiroLevelTool&) = default;

    // The offset is measured across the level direction: rows (y spacing) for the horizontal tool, columns
    // (x spacing) for the vertical one. Two landmarks in the same place give no tilt and no label.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form, then the child "vertical" with "value" "1" or "0".
    int ToXML(xmlcc::ElementPtr& element) override;
    // A "vertical" child decides the direction (only "1" is vertical); without it the direction stays.
    int FromXML(xmlcc::ElementPtr element) override;

    bool IsVertical() const { return m_bVertical; }

private:
    bool m_bVertical;
};

} // namespace mervok::tarn::annotation
