// A rectangle marking the region of the image from which a window and level are to be taken: a heavy
// outline labelled "WL". Once complete (second click, or read from XML) it is passive and no longer reacts
// to the mouse. It counts as an analysis member and is never saved; its XML is the base form.
#pragma once

#include "annotation/general/shapes/BoxShape.h"

namespace mervok::tarn::annotation {

class CAnnotationAutoWLROI : public CBoxShape {
public:
    static constexpr const char* kLabel = "WL";

    CAnnotationAutoWLROI() : CBoxShape("TA_ANNO_AUTOWLROI") {}
    CAnnotationAutoWLROI(const CAnnotationAutoWLROI&) = default;

    bool IsAnalysisMember() const override { return true; }
    bool IsPassive() const override { return true; }
    // Two clicks place the opposite corners; the second leaves it passive.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // The outline twice the ordinary width, "WL" at its top-left corner, and the handles in every state but
    // idle and being created (so also when passive).
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Takes out the handles and the widened outline; the inside and the label are not taken out.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    bool IsDragSized() const override { return false; }
    bool IsSavable() const override { return false; }
};

} // namespace mervok::tarn::annotation
