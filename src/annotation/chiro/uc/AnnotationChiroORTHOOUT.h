// The ORTHO report: gathers the ORTHO PL and LA lines, the FCL line, the NUCCA C and A readings, the IML
// line and the contact point of the image, and the study's one vertex shot and one S-line, and prints the
// ORTHO listing in two boxes: the atlas findings in the first, the type and the instrument settings in
// inches in the second. The vertex shot reads back its C, its atlas tilt and the tilt's side.
#pragma once

#include "annotation/chiro/common/TwoBoxReport.h"

namespace mervok::tarn::annotation {

// The nearest multiple of 0.25, halves away from zero; zero prints without a sign of its own.
double RoundToQuarter(double x);

class CAnnotationChiroORTHOOUT : public CChiroTwoBoxReport {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_ORTHO_OUT";

    CAnnotationChiroORTHOOUT();

    // Double clicks are taken without effect.
    bool OnLButtonDblClk(CTarnImage&, POINT) override { return true; }
    // The base form, then "flip".
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;

    // The NUCCA C value of the last composition; invalid when it had none.
    AnnotationResult GetC() const { return m_c; }
    // The magnitude of the atlas tilt of the last composition (degrees); invalid without a PL and an FCL.
    AnnotationResult GetAT() const { return m_at; }
    AnnotationTextResult GetATSide() const { return m_atSide; }

private:
    TwoBoxRows ComposeRows(CTarnImage& image, const TwoBoxStart& start) override;

    AnnotationResult m_c;
    AnnotationResult m_at;
    AnnotationTextResult m_atSide;
};

} // namespace mervok::tarn::annotation
