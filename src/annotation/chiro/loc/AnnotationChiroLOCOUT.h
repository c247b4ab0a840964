// The LOC report: a text anchored at one point that finds the one LOC tool of its image, rounds its angle or
// angles to whole degrees and prints them with their LOC value, in a dashed box.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolFrame.h"

#include <string>

namespace mervok::tarn::annotation {

class CAnnotationChiroLOCOUT : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_CLEAR_LOC_OUT";

    CAnnotationChiroLOCOUT() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroLOCOUT(const CAnnotationChiroLOCOUT&) = default;

    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // 1 inside the text's box or near the anchor, else 100 near the box's top-right corner, else 0.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // One click places the anchor.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Only a drag of the body moves the report.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    void SaveState() override { m_textBox.Save(); }
    void RestoreState() override { m_textBox.Restore(); }

    // The report's text for the angle of a basic tool, or the upper and lower angles of an S-curve.
    static std::string ComposeText(double value1, std::optional<double> value2);

    const RECT& GetTextBox() const { return m_textBox.current; }

private:
    // What the last drawing found; every drawing looks again, so a source that is gone shows nothing.
    double m_value1 = 0.0;
    bool m_valid1 = false;
    double m_value2 = 0.0;
    bool m_valid2 = false;
    LabelRectState m_textBox{};
};

} // namespace mervok::tarn::annotation
