// The EPIC report of the horizontal film: the angle HAC of the VSL line against the VAL line, named after the
// side of the frontal report's corrected atlas angle when the image holds one frontal report, and published
// signed for that report.
#pragma once

#include "annotation/chiro/common/ReportBox.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroEPICOUT_V : public CChiroReportBox {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_EPIC_OUT_V";

    CAnnotationChiroEPICOUT_V();

    // The box has no dialog.
    bool OnLButtonDblClk(CTarnImage&, POINT) override { return false; }
    // Composes the text at every drawing and publishes HAC whenever both lines are in the image's list; the
    // last published value stays when a line goes.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The box redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form and "flip"; the published HAC is measured again at every drawing and not kept.
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;
};

} // namespace mervok::tarn::annotation
