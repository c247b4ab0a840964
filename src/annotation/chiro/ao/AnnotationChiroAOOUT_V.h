// The AO report of the horizontal film: preY, the angle of the VSL line against the VAL line, printed with
// its side and published for the AO report of the frontal film.
#pragma once

#include "annotation/chiro/common/ReportBox.h"

#include <optional>

namespace mervok::tarn::annotation {

// The angle of the horizontal film: the VSL line against the VAL line, in degrees wrapped once, positive
// towards side[1]; none unless the image's list holds both lines (a later line of a kind replaces an earlier
// one). The box itself is skipped.
std::optional<double> HorizontalFilmAngle(CTarnImage& image, const CTarnAnnotation& box);

class CAnnotationChiroAOOUT_V : public CChiroReportBox {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_AO_OUT_V";

    CAnnotationChiroAOOUT_V();

    // The box has no dialog.
    bool OnLButtonDblClk(CTarnImage&, POINT) override { return false; }
    // Composes the text at every drawing and publishes preY whenever both lines are in the image's list; the
    // last published value stays when a line goes.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The box redraws everything it covers: the region is left empty.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form, "flip", and "PreY" only when a value was published: a value never measured must not
    // read back as a measured 0.
    int ToXML(xmlcc::ElementPtr& element) override;
    // A readable "PreY" is published as valid; a missing or unreadable one keeps the published result.
    int FromXML(xmlcc::ElementPtr element) override;
};

} // namespace mervok::tarn::annotation
