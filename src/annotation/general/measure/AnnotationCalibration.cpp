#include "annotation/general/measure/AnnotationCalibration.h"

#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/dialogs/AnnotationUi.h"
#include "annotation/general/shapes/SegmentBodies.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

constexpr double kLongestLengthMm = 100000.0;
// A line shorter than a pixel gives no usable spacing (a zero length would divide by zero).
constexpr double kShortestLinePixels = 1.0;

} // namespace

bool CAnnotationCalibration::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return TwoPointCreationClick(*this, image, screenPoint, [this, &image] {
        // Passive before the dialog opens, whatever it gives: a new line is drawn to try again.
        SetState(kStatePassive);
        AskLengthAndCalibrate(image);
    });
}

void CAnnotationCalibration::AskLengthAndCalibrate(CTarnImage& image)
{
    IAnnotationUi& ui = AnnotationUi();
    CTarnInputBox input(kLengthPrompt, "");
    if (ui.DoModal(input) != DialogResult::Ok) {
        return;
    }
    // The whole entry must be one number in the C locale's form; anything else reads as 0 and is refused.
    const double length = ParseWholeDecimalNumber(input.value).value_or(0.0);
    const double pixels = Distance(m_points[0], m_points[1]);
    if (!(length > 0.0 && length < kLongestLengthMm) || pixels < kShortestLinePixels) {
        ui.MessageBox(kRefusal, MessageBoxButtons::Ok, MessageBoxIcon::None);
        return;
    }
    const double spacing = length / pixels;
    const bool wholeSeries = ui.MessageBox(kWholeSeriesQuestion, MessageBoxButtons::YesNo, MessageBoxIcon::Question) ==
                             MessageBoxAnswer::Yes;
    image.SetPixelSpacing(spacing, spacing, wholeSeries);
}

} // namespace mervok::tarn::annotation
