// The side markers a radiographer places on a film: a circle of 10 millimetres radius with the letter "L"
// or "R" centred in it. The marker is dragged as a whole; its circle box is known after the first draw.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolFrame.h"

#include <string>

namespace mervok::tarn::annotation {

class CAnnotationMarkerL : public CTarnAnnotation {
public:
    static constexpr int kHitBody = 1;
    static constexpr double kRadiusMillimetres = 10.0;

    CAnnotationMarkerL() : CAnnotationMarkerL("TA_ANNO_MARKER_L", "L") {}
    CAnnotationMarkerL(const CAnnotationMarkerL&) = default;

    void SaveState() override { m_circleBox.Save(); }
    void RestoreState() override { m_circleBox.Restore(); }
    // 1 inside the circle as last drawn, else 0; never a handle or creation code.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Takes out the circle box grown by the pen width + 4; empties the region before the first draw.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

    // Screen pixels, as the last draw left it.
    const RECT& GetCircleBox() const { return m_circleBox.current; }

protected:
    CAnnotationMarkerL(std::string typeName, std::string letter)
        : CTarnAnnotation(std::move(typeName)),
          m_letter(std::move(letter))
    {}

private:
    std::string m_letter;
    LabelRectState m_circleBox;
};

class CAnnotationMarkerR : public CAnnotationMarkerL {
public:
    CAnnotationMarkerR() : CAnnotationMarkerL("TA_ANNO_MARKER_R", "R") {}
    CAnnotationMarkerR(const CAnnotationMarkerR&) = default;
};

} // namespace mervok::tarn::annotation
