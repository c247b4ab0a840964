/*
 * Supplies the calibration tool's type name and constructors from a static table that outlives the
 * call.
 */
#include "annotation/general/measure/MeasureKinds.h"

#include "annotation/general/measure/AnnotationCalibration.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable MeasureKinds()
{
    static const AnnotationRegistration table[] = {
        {"TA_ANNO_CALIBRATE", ConstructorsOf<CAnnotationCalibration>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
