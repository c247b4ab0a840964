// The EPIC report of the frontal film: gathers the EPIC and AO tools of the image and the horizontal, axial
// and sagittal EPIC reports, and prints the atlas and axis findings, the readings C and A, the sagittal
// texts, the mastoid shape and the summary Z and Y. The user may set eight of the inputs in the report's
// dialog; the report publishes the side of the corrected atlas angle for the horizontal report.
#pragma once

#include "annotation/chiro/common/ReportBox.h"
#include "annotation/chiro/epic/EpicReportInputs.h"

#include <array>
#include <string>

namespace mervok::tarn::annotation {

class CAnnotationChiroEPICOUT : public CChiroReportBox {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_EPIC_OUT";

    // The rows whose texts the report keeps, in the order of their XML children.
    enum Row { FAC, CFAC, FAS, HAC, FAX, FA, COAX, CX, AX, SA, SAX, TP, Z, Y, kRowCount };

    CAnnotationChiroEPICOUT();

    // The dialog of the eight inputs: true when confirmed.
    bool OnLButtonDblClk(CTarnImage& image, POINT screenPoint) override;
    std::string GetResultText() const override { return m_reportText; }
    // Composes the text at every drawing while the text mode is -1; in another mode composes it once.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form, "flip", the inputs that have values, the row texts and the user flags.
    int ToXML(xmlcc::ElementPtr& element) override;
    // "flip", the inputs, the user flags and the row texts (which the next composition replaces).
    int FromXML(xmlcc::ElementPtr element) override;

    // The inputs the user did not set, from the image's reports and tools; the mastoid shape's value always
    // replaces M.
    void GatherInputs(CTarnImage& image);

    struct Inputs {
        EpicNumberInput hacd, c, a, cab, m;
        EpicTextInput sa, sax, tp;
    };
    const Inputs& GetInputs() const { return m_in; }
    const std::string& GetRowText(Row row) const { return m_rows[row]; }

private:
    std::string ComposeRows(CTarnImage& image, const ReportLetters& letters);

    std::string m_reportText;
    Inputs m_in;
    std::array<std::string, kRowCount> m_rows;
};

} // namespace mervok::tarn::annotation
