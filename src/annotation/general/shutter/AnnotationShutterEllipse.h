// A shutter that leaves the axis-aligned ellipse inscribed in the rectangle of two points uncovered.
#pragma once

#include "annotation/general/shutter/CornerShutter.h"

namespace mervok::tarn::annotation {

class CAnnotationShutterEllipse : public CCornerShutter {
public:
    CAnnotationShutterEllipse() : CCornerShutter("TA_ANNO_SHUTTER_ELLIPSE", Shape::Ellipse) {}
    CAnnotationShutterEllipse(const CAnnotationShutterEllipse&) = default;
};

} // namespace mervok::tarn::annotation
