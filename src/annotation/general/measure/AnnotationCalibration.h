// A line drawn over a structure of known length: after the second click it asks for that length in mm and
// sets the image's pixel spacing so that the line measures it. Hit test, drawing and pointer following are
// the plain line's.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class IAnnotationUi;

class CAnnotationCalibration : public CTarnAnnotation {
public:
    static constexpr const char* kLengthPrompt = "Enter Length in mm";
    static constexpr const char* kWholeSeriesQuestion = "Calibrate Whole Series ?";
    static constexpr const char* kRefusal =
        "Please try again using a reasonable value. Distance\n"
        "must be greater than zero and less than 100000mm (100 meters)";

    CAnnotationCalibration() : CTarnAnnotation("TA_ANNO_CALIBRATE") {}

    // The dialogs' host; without one the null interface answers and the spacing stays as it is.
    void SetAnnotationUi(IAnnotationUi* ui) { m_ui = ui; }

    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // First click: start and end at the click (false). Second click: the end, passive from then on, then
    // the length dialog and, for a length above 0 and below 100000 mm, the new spacing.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

private:
    void AskLengthAndCalibrate(CTarnImage& image);

    IAnnotationUi* m_ui = nullptr;
};

} // namespace mervok::tarn::annotation
