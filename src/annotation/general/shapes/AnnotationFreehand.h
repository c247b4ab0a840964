// A polyline drawn with the mouse button held down: every pointer position while creating passes the
// freehand point filter (straight runs keep only their ends); the release ends it. No measured value; its
// XML is the base form, whose points are taken unfiltered.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

namespace mervok::tarn::annotation {

class CAnnotationFreehand : public CTarnAnnotation {
public:
    CAnnotationFreehand() : CTarnAnnotation("TA_ANNO_FREEHAND") {}

    void AddPoint(POINT point) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonUp(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // The open polyline, with handle squares while dragged.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
};

} // namespace mervok::tarn::annotation
