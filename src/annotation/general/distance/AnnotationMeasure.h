// The distance between two points, labelled at a third point (the label anchor) that the user can drag
// anywhere; a dashed leader joins the segment's middle to the label. The first draw places a missing
// anchor beside the end point.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolFrame.h"

namespace mervok::tarn::annotation {

class CAnnotationMeasure : public CTarnAnnotation {
public:
    static constexpr int kHitSegment = 1;
    static constexpr int kHitLabel = kHitHandle + 2;

    CAnnotationMeasure() : CTarnAnnotation("TA_ANNO_MEASURE") {}
    CAnnotationMeasure(const CAnnotationMeasure&) = default;

    void SaveState() override;
    void RestoreState() override;
    // The end point carries the label anchor along; the anchor moves by the pointer's movement since the
    // last drag point instead of jumping to the pointer.
    void SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint) override;
    // The base's code when it has one, 1 within 5 screen pixels of the segment, 102 in the label rectangle.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    bool IsDragSized() const override { return true; }

    // Screen pixels, as the last draw left it.
    const RECT& GetLabelRect() const { return m_label.current; }

private:
    // The end point under the pointer; with left Control held, the segment is kept horizontal or vertical.
    void PlaceEndPoint(CTarnImage& image, POINT screenPoint);
    // The label anchor on the screen, appended to the points when there is none yet.
    std::optional<POINT> LabelAnchor(CTarnImage& image, const std::vector<POINT>& screen, graphics::SizeF textSize);

    LabelRectState m_label;
};

} // namespace mervok::tarn::annotation
