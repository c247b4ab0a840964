// The NUCCA report: gathers the NUCCA PL line, the FCL line, the AR tool, the C and A readings, the IML line
// and the contact point from the image's list and prints the findings in two boxes: the angles, offsets and
// readings in the first, the basic type and the corrections in inches in the second. The user may type the
// four corrections and three notes in its dialog; they are printed in a block of their own and saved.
#pragma once

#include "annotation/chiro/common/TwoBoxReport.h"

#include <array>
#include <string>

namespace mervok::tarn::annotation {

class CAnnotationChiroNUCCAOUT : public CChiroTwoBoxReport {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_OUT";

    // The corrections the user may type, in the dialog's order; A/O is saved as "HT".
    enum Correction : std::size_t { kAPL, kAO, kCA, kANG };
    // The notes the user may type, in the dialog's order.
    enum Note : std::size_t { kHPP, kTRANS, kSP };

    CAnnotationChiroNUCCAOUT();

    // The dialog with the four corrections (preset with the typed value, else the computed one) and the three
    // notes; OK keeps what is switched on and clears what is switched off. Always true.
    bool OnLButtonDblClk(CTarnImage& image, POINT screenPoint) override;
    // The rows of both boxes without their headers, the boxes parted by a rule line.
    std::string GetResultText() const override { return m_resultText; }
    // The base form, "flip", the typed corrections and the typed notes.
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;

private:
    struct TypedNumber {
        double value = 0.0;
        bool set = false;
    };
    struct TypedText {
        std::string text;
        bool set = false;
    };

    TwoBoxRows ComposeRows(CTarnImage& image, const TwoBoxStart& start) override;
    // The typed correction, else the one the last complete report computed (A/O is never computed: 0).
    double Effective(Correction which) const;

    std::string m_resultText;
    // The corrections the last report with every source computed; A/O stays 0.
    std::array<double, 4> m_computed{};
    std::array<TypedNumber, 4> m_typed;
    std::array<TypedText, 3> m_notes;
};

} // namespace mervok::tarn::annotation
