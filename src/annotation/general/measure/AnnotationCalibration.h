// A line drawn over a structure of known length: after the second click it asks for that length in mm and
// sets the image's pixel spacing so that the line measures it. It hit-tests, draws and follows the pointer
// as the plain line does, without being one.
#pragma once

#include "annotation/general/shapes/SegmentAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationCalibration : public CSegmentAnnotation {
public:
    static constexpr const char* kLengthPrompt = "Enter Length in mm";
    static constexpr const char* kWholeSeriesQuestion = "Calibrate Whole Series ?";
    static constexpr const char* kRefusal = "Please try again using a reasonable value. Distance\n"
                                            "must be greater than zero and less than 100000mm (100 meters)";

    CAnnotationCalibration() : CSegmentAnnotation("TA_ANNO_CALIBRATE") {}

    // The dialogs' host; without one the null interface answers and the spacing stays as it is.

    // First click: start and end at the click (false). Second click: the end, passive from then on, then
    // the length dialog and, for a length above 0 and below 100000 mm, the new spacing.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;

private:
    void AskLengthAndCalibrate(CTarnImage& image);
};

} // namespace mervok::tarn::annotation
