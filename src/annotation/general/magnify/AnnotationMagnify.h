// A box that shows the image beneath it enlarged by a whole factor, labelled "3x" in its top-left
// corner. The enlarged pixels come from the image; an image that cannot supply them (the disc-burning
// overlay) gets the rectangle's outline only. The factor changes with the plus and minus keys and is not
// part of the XML; the magnifier is never saved.
#pragma once

#include "annotation/framework/ToolDrawing.h"
#include "annotation/general/shapes/BoxShape.h"

namespace mervok::tarn::annotation {

class CAnnotationMagnify : public CBoxShape {
public:
    static constexpr int kDefaultFactor = 3;
    static constexpr int kSmallestFactor = 2;
    static constexpr int kLargestFactor = 10;
    static constexpr KeyCode kKeyPadPlus = 107;
    static constexpr KeyCode kKeyPlus = 187;
    static constexpr KeyCode kKeyPadMinus = 109;
    static constexpr KeyCode kKeyMinus = 189;

    CAnnotationMagnify() : CBoxShape("TA_ANNO_MAGNIFY") {}
    CAnnotationMagnify(const CAnnotationMagnify&) = default;

    int GetFactor() const { return m_factor; }

    int GetDrawLayer() const override { return 1; }
    // The rectangle's handles (100..107), then 1 anywhere inside the rectangle or on its border.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // The plus keys add the step to the factor, the minus keys subtract it, within 2..10 (true); other keys
    // change nothing (false).
    bool OnKeyDown(CTarnImage& image, KeyCode key, int step) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The box's handles and outline, and the whole inside.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    bool IsSavable() const override { return false; }

private:
    // The enlarged pixels in the rectangle, labelled when the label fits; nothing when the image has none.
    void DrawEnlarged(CTarnImage& image, graphics::Canvas& canvas, const graphics::RectF& box,
                      const DrawingStyle& style);

    int m_factor = kDefaultFactor;
};

} // namespace mervok::tarn::annotation
