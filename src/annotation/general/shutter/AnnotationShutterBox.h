// A shutter that leaves an axis-aligned rectangle between two opposite corners uncovered.
#pragma once

#include "annotation/general/shutter/CornerShutter.h"

namespace mervok::tarn::annotation {

class CAnnotationShutterBox : public CCornerShutter {
public:
    CAnnotationShutterBox() : CCornerShutter("TA_ANNO_SHUTTER_BOX", Shape::Rectangle) {}
    CAnnotationShutterBox(const CAnnotationShutterBox&) = default;
};

} // namespace mervok::tarn::annotation
