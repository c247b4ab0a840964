// The cervical Penning report: gathers one flexion, one extension and optionally one neutral cervical film
// of the study and prints the segmental ranges of motion between them, the total range of motion of each
// segment against the norms for the patient's sex (a "*" outside one standard deviation) and the
// translations; the verbose form adds the raw translations and the translation ratios against their norms.
#pragma once

#include "annotation/chiro/penning/PenningReport.h"
#include "annotation/chiro/penning/PenningReportText.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroPenningOUT : public CPenningReport {
public:
    CAnnotationChiroPenningOUT() : CPenningReport("TA_ANNO_CHIRO_PENNING_CALCULATIONS") {}
    CAnnotationChiroPenningOUT(const CAnnotationChiroPenningOUT&) = default;

    // S switches the norms between male and female, V the verbose tables; only the letter codes count
    // (115 and 118 are function keys).
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;

    bool IsPatientMale() const { return m_patientIsMale; }
    // The norm set the report prints against: always the one for the patient's sex.
    const PenningNormSet& SelectedNorms() const;

    static std::string ComposeText(CTarnImage& image, bool patientIsMale, bool verbose, const PenningNormSet& norms);

protected:
    std::string ComposeReport(CTarnImage& image) const override;
    void WriteOwnFlags(const xmlcc::ElementPtr& element) const override;
    void ReadOwnFlags(const xmlcc::Element& element) override;

private:
    bool m_patientIsMale = true;
};

} // namespace mervok::tarn::annotation
