// The midpoint between two landmarks, marked with a cross. While the tool is hovered or dragged it also
// shows a 100-pixel perpendicular from the midpoint, down the screen or (after F) up.
#pragma once

#include "annotation/general/shapes/AnnotationLine.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroCenterPoint : public CAnnotationLine {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_CENTERPOINT";
    static constexpr KeyCode kKeyFlip = 70;       // F
    static constexpr KeyCode kKeyFlipLower = 102; // f

    CAnnotationChiroCenterPoint() { m_type = kTypeName; }
    CAnnotationChiroCenterPoint(const CAnnotationChiroCenterPoint&) = default;

    // Only the handles (and creation) count: the segment between the landmarks is not drawn.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // F turns the perpendicular to the other side, in any state.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

    double GetSide() const { return m_dSide; }

private:
    // +1.0: the perpendicular points down the screen; -1.0: up. Not kept in the XML.
    double m_dSide = 1.0;
};

} // namespace mervok::tarn::annotation
