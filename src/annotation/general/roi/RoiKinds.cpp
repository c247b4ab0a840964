/*
 * Pairs the two region-of-interest names with their classes' constructors; each name equals the
 * one its class passes to the base constructor.
 */
#include "annotation/general/roi/RoiKinds.h"

#include "annotation/general/roi/AnnotationFreehandROI.h"
#include "annotation/general/roi/AnnotationROI.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable RoiKinds()
{
    static const AnnotationRegistration table[] = {
        {"TA_ANNO_ROI", ConstructorsOf<CAnnotationROI>()},
        {"TA_ANNO_FREEHANDROI", ConstructorsOf<CAnnotationFreehandROI>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
