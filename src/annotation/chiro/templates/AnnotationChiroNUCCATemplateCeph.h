// The NUCCA cephalometric template: a 203.2 by 254 mm outline of grid, guide lines and arcs laid over the
// skull. A double click or Enter drops a mark 1.5 inches above the anchor; the analysis key turns all the
// image's marks into an AO FCL line fitted through them.
#pragma once

#include "annotation/chiro/templates/AnnotationChiroTemplate.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroNUCCATemplateCeph : public CAnnotationChiroTemplate {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_T_CEPH";
    static constexpr KeyCode kEnter = 13;
    static constexpr double kScaleStep = 0.025;

    CAnnotationChiroNUCCATemplateCeph() : CAnnotationChiroTemplate(kTypeName) {}
    CAnnotationChiroNUCCATemplateCeph(const CAnnotationChiroNUCCATemplateCeph&) = default;

    // Places a new mark (the pointer's position is not used).
    bool OnLButtonDblClk(CTarnImage& image, POINT screenPoint) override;
    // Enter places a mark; "F" turns the template half a turn (and flips); "+" and "-" scale by 0.025; the
    // analysis key fits the line; other keys reach the picture.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int step) override;
    bool CanLockAxis() const override { return true; }
    void PaintTemplate(CTarnImage& image, graphics::Canvas& canvas) override;
    // The painting reads the frame alone.
    std::optional<std::string> PaintedState() const override { return std::string(); }
    void GetTemplateSize(double& width, double& height) const override;

private:
    void PlaceMark(CTarnImage& image);
    void FitLineThroughMarks(CTarnImage& image);
    // The marks' points, the marks taken out of the image's list.
    std::vector<POINT> ConsumeMarks(CTarnImage& image);
};

} // namespace mervok::tarn::annotation
