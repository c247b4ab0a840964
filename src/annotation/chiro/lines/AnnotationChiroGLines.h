// Any number of lines, one after the other, and for every two consecutive lines the horizontal offset
// between an end of one and the extension of the other, printed in a label with a leader and an arrow head
// pointing at the gap. Points: consecutive pairs are the lines; gap k lies between line k and line k + 1.
// Each gap keeps the box of its label (image pixels) and whether the user dragged it there; a dragged label
// stays where it was dropped, the others are laid out again on every drawing.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/WinRect.h"

#include <vector>

namespace mervok::tarn::annotation {

class CAnnotationChiroGLines : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_GLINES";

    CAnnotationChiroGLines() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroGLines(const CAnnotationChiroGLines&) = default;

    bool IsOpenEnded() const override { return true; }
    // Drops an unpaired last point and ends the creation.
    void FinishCreation() override;
    // The handles, then 100 + point count + index inside a label box (the last such box wins).
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Each click fixes the moving point and adds the next one; a click on the start of the line being
    // drawn discards that line and ends the creation.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Escape while creating finishes the creation.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // A dragged label box moves with the pointer and is kept from then on; handles move their points.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    // Boxes and flags read are appended to those held; drawing brings both to the number of gaps.
    int FromXML(xmlcc::ElementPtr element) override;

    const std::vector<RECT>& GetLabelBoxes() const { return m_boxes; }
    const std::vector<bool>& GetUserDefined() const { return m_userDefined; }

private:
    // Both lists brought to one entry per gap: empty, layout-owned boxes appended, surplus ones dropped.
    void MatchBoxesToGaps();
    // The label of gap k between source points: P the end or start that is measured, A and B the other
    // line extended from A through B.
    void DrawGapLabel(CTarnImage& image, graphics::Canvas& canvas, std::size_t k, POINT a, POINT b, POINT p);

    std::vector<RECT> m_boxes;
    std::vector<bool> m_userDefined;
};

} // namespace mervok::tarn::annotation
