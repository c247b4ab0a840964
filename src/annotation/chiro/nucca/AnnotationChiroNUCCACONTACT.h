// The NUCCA contact point: one marked point whose height against the nearer end of the image's IML line is
// the contact offset the NUCCA report prints. It draws only its handle.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroNUCCACONTACT : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_NUCCA_CONTACT";

    CAnnotationChiroNUCCACONTACT();

    bool IsAnalysisMember() const override { return true; }
    // While being created: the first click places the point and the tool rests; a click on a tool that
    // already has its point gives it up. Both are taken (true). Otherwise the base handling.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // Millimetres (pixels without a spacing) that the point lies above the nearer end of the first IML line
    // (negative below); only the vertical difference counts, and a tie takes the second end. 0 without the
    // point or without an IML line of two points.
    double GetContactOffset(CTarnImage& image) override;
};

// A contact offset in inches as the reports print it: millimetres converted, less the quarter inch the
// adjustment allows (moved towards zero when beyond it).
double ContactInches(double millimetres);

} // namespace mervok::tarn::annotation
