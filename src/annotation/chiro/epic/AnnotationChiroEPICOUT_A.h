// The EPIC report of the axial film: the reading A, taken from the AO A circle tool of the image or typed by
// the user in the report's dialog, and published for the frontal report.
#pragma once

#include "annotation/chiro/common/ReportBox.h"
#include "annotation/chiro/epic/EpicReportInputs.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroEPICOUT_A : public CChiroPlainReportBox {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_EPIC_OUT_A";

    CAnnotationChiroEPICOUT_A();

    // The dialog of A: true when confirmed.
    bool OnLButtonDblClk(CTarnImage& image, POINT screenPoint) override;
    // Gathers A unless the user set it, and prints it under the header.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The box redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form, then "A" while it has a value and "isAUserDefined" while the user set it, so that a
    // typed A is still shown where the box is drawn from its XML.
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;
    AnnotationResult GetResult() const override { return m_a.value; }

    // A unless the user set it: the first AO A circle tool in the image's list, or none.
    void GatherInputs(CTarnImage& image);

    const EpicNumberInput& GetA() const { return m_a; }

private:
    EpicNumberInput m_a;
    std::string m_reportText;
};

} // namespace mervok::tarn::annotation
