// The lumbar Penning report: gathers one flexion, one extension and optionally one neutral lumbar film of
// the study and prints the range of motion of each segment L5-S1 to T12-L1 and its translation ratio
// against the lumbar norms; the verbose form adds the films' angles and translations and their comparisons.
#pragma once

#include "annotation/chiro/penning/PenningReport.h"
#include "annotation/chiro/penning/PenningReportText.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroPenningLumbarOUT : public CPenningReport {
public:
    CAnnotationChiroPenningLumbarOUT() : CPenningReport("TA_ANNO_CHIRO_PENNING_LUMBAR_CALCULATIONS") {}
    CAnnotationChiroPenningLumbarOUT(const CAnnotationChiroPenningLumbarOUT&) = default;

    // V toggles the verbose tables; S is handled and changes nothing, there being one lumbar norm set.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;

    static std::string ComposeText(CTarnImage& image, bool verbose, const PenningNormSet& norms);

protected:
    std::string ComposeReport(CTarnImage& image) const override;
};

} // namespace mervok::tarn::annotation
