// The NUCCA vertex report: a report box headed "NUCCA (Vertex)" that prints the laterality, C value and AT
// angle the user enters in its dialog, the AT rotation found from the VFL and VSP lines, and the SP offset of
// the VSP line.
#pragma once

#include "annotation/chiro/common/ReportBox.h"

#include <string>

namespace mervok::tarn::annotation {

class CAnnotationChiroNUCCAOUT_V : public CChiroReportBox {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_OUT_V";

    CAnnotationChiroNUCCAOUT_V();

    // The dialog with LAT, C and AT, each preset when entered before; OK stores all three.
    bool OnLButtonDblClk(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Excludes the drawn box, widened by the pen, from the region; empties it before the first drawing.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form, then "flip", and "LAT", "C" and "AT" for the values entered.
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;

    // The report as the view shows it: header and rows.
    std::string ComposeReport(CTarnImage& image) const;

private:
    std::string m_lat;
    bool m_latSet = false;
    double m_c = 0.0;
    bool m_cSet = false;
    double m_at = 0.0; // degrees
    bool m_atSet = false;
};

} // namespace mervok::tarn::annotation
