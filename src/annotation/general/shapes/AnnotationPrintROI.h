// The part of an image to be printed or cut out: looks and behaves like the box, but is never saved with
// the other annotations.
#pragma once

#include "annotation/general/shapes/BoxShape.h"

namespace mervok::tarn::annotation {

class CAnnotationPrintROI : public CBoxShape {
public:
    CAnnotationPrintROI() : CBoxShape("TA_ANNO_PRINTROI") {}

    // False in every state, also when idle.
    bool IsSavable() const override { return false; }
};

} // namespace mervok::tarn::annotation
