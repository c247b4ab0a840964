// The AO report of the frontal film: gathers the AO lines, circle tools, value holders and the horizontal
// report's preY from the image's list and prints the atlas and axis angles, the C and A readings, the Height
// Factor, the rotations Z and X and the basic type. The user may type preY in its dialog.
#pragma once

#include "annotation/chiro/common/ReportBox.h"

#include <string>

namespace mervok::tarn::annotation {

class CAnnotationChiroAOOUT : public CChiroReportBox {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_OUT";

    CAnnotationChiroAOOUT();

    // The preY dialog: true when confirmed, with preY set or cleared as the dialog says.
    bool OnLButtonDblClk(CTarnImage& image, POINT screenPoint) override;
    std::string GetResultText() const override { return m_reportText; }
    // Composes the text at every drawing while the text mode is -1; in another mode composes it once.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form, "flip", and "prey" when preY is set.
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;

    bool HasPreY() const { return m_preYSet; }
    double PreY() const { return m_preY; }

private:
    std::string ComposeRows(CTarnImage& image, const ReportLetters& letters);

    std::string m_reportText;
    double m_preY = 0.0;
    bool m_preYSet = false;
};

} // namespace mervok::tarn::annotation
