// The EPIC report of the sagittal film: the texts SA and SAx of the atlas and axis lines (code and angle)
// and TP of the transverse process, gathered at every drawing unless the user set them in the report's
// dialog, and handed to the frontal report as one text joined by tildes. F names the side the film shows.
#pragma once

#include "annotation/chiro/common/ReportBox.h"
#include "annotation/chiro/epic/EpicReportInputs.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroEPICOUT_S : public CChiroPlainReportBox {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_EPIC_OUT_S";

    CAnnotationChiroEPICOUT_S();

    // The dialog of the three texts: true when confirmed; the texts are then gathered again.
    bool OnLButtonDblClk(CTarnImage& image, POINT screenPoint) override;
    // F or f changes the side the report names and the sign of the angles it gathers from then on; the key
    // is not reported as handled.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // "SA~SAx~TP", a text empty while it has no value.
    std::string GetResultText() const override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The box redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form, the texts and their user flags, and "rightSide" ("%d"), so that a box set to the left
    // side reads back naming the side its saved angles were signed for.
    int ToXML(xmlcc::ElementPtr& element) override;
    // Without "rightSide" the box names the right side.
    int FromXML(xmlcc::ElementPtr element) override;

    // The texts the user did not set, from the first atlas line, axis line and transverse process in the
    // image's list. SA and SAx gathered before stay when their line has gone; TP does not.
    void GatherInputs(CTarnImage& image);

    const EpicTextInput& GetSA() const { return m_sa; }
    const EpicTextInput& GetSAx() const { return m_sax; }
    const EpicTextInput& GetTP() const { return m_tp; }
    bool IsRightSide() const { return m_rightSide; }

private:
    // The line's code followed by its angle, signed for the side, and the degree sign.
    std::string SagittalLineText(const CTarnAnnotation& line) const;

    EpicTextInput m_sa;
    EpicTextInput m_sax;
    EpicTextInput m_tp;
    std::string m_reportText;
    bool m_rightSide = true;
};

} // namespace mervok::tarn::annotation
