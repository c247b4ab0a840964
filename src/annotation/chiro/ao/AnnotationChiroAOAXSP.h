// The AO axis spinous tool: three clicks on the spinous group and two on the pair below it. The axis runs
// from the pair's midpoint through the group's point to the atlas plane line, and the offset of the third
// click from the midpoint of the first two is the measured value. A dashed vertical guide through the pair's
// midpoint shows or hides with the analysis key.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroAOAXSP : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_AXSP";

    CAnnotationChiroAOAXSP() : CTarnAnnotation(kTypeName) {}

    bool IsAnalysisMember() const override { return true; }
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Shows or hides the vertical guide; the choice is not kept in the XML.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // While being created the last point follows the pointer.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The tool redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    double GetValue(CTarnImage& image) override;
    CVector3 GetDirection() const override;

    bool ShowsVerticalLine() const { return m_verticalLine; }

private:
    bool m_verticalLine = true;
};

// The five-point spinous figure: its handles, crosses on the derived points, the axis from the pair's midpoint
// through the group's point, a quarter beyond it or to where it meets the reference line, the lean label while
// handles show (when asked) and the dashed vertical guide through the pair's midpoint (when asked).
void DrawSpinousAxisFigure(CTarnImage& image, graphics::Canvas& canvas, const CTarnAnnotation& figure,
                           const CTarnAnnotation* reference, bool verticalGuide, bool leanLabel);

} // namespace mervok::tarn::annotation
