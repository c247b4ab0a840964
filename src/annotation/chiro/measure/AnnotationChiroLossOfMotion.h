// How far a point lies along a reference line: the distance from the line's start to the foot of the
// perpendicular from the point, in millimetres (pixels on an image without a spacing), printed as a text the
// user may move.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "graphics/Types.h"

namespace mervok::tarn::annotation {

class AnnotationChiroLossOfMotion : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_LOSS_OF_MOTION";
    static constexpr int kHitText = 103;

    AnnotationChiroLossOfMotion();
    AnnotationChiroLossOfMotion(const AnnotationChiroLossOfMotion&) = default;

    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Two clicks give the line, the third the measured point and the text anchor.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

    // The text's box on the screen as last drawn.
    const graphics::RectF& GetTextBox() const { return m_textBox; }
    bool IsTextMoved() const { return m_textMoved; }

private:
    graphics::RectF m_textBox;
    // Until the user moves the text it follows the line's start; this is not kept in the XML.
    bool m_textMoved = false;
};

} // namespace mervok::tarn::annotation
