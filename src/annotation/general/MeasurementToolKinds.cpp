// The registration table of the distance, angle, axis and marker tools.
#include "annotation/general/MeasurementToolKinds.h"

#include "annotation/general/angle/AnnotationAngle.h"
#include "annotation/general/angle/AnnotationCobbAngle.h"
#include "annotation/general/axis/AnnotationVAxis.h"
#include "annotation/general/distance/AnnotationMeasure.h"
#include "annotation/general/distance/AnnotationMeasureCompare.h"
#include "annotation/general/marker/AnnotationMarkX.h"
#include "annotation/general/marker/AnnotationMarkerL.h"

namespace mervok::tarn::annotation {

// Gives the rows that tie a key string to the constructors of a measuring or marker class. The
// keys must differ from one another for a lookup by key to be unambiguous; TA_ANNO_MARKX and
// TA_ANNO_MARKX_STAR, for instance, share a beginning but name two classes.
AnnotationRegistrationTable MeasurementToolKinds()
{
    // Static storage keeps the rows alive after the return, which matters if the table type refers
    // to them instead of copying.
    static const AnnotationRegistration table[] = {
        {"TA_ANNO_MEASURE", ConstructorsOf<CAnnotationMeasure>()},
        {"TA_ANNO_ANGLE", ConstructorsOf<CAnnotationAngle>()},
        {"TA_ANNO_COBBANGLE", ConstructorsOf<CAnnotationCobbangle>()},
        {"TA_ANNO_VAXIS", ConstructorsOf<CAnnotationVAxis>()},
        {"TA_ANNO_MARKX", ConstructorsOf<CAnnotationMarkX>()},
        {"TA_ANNO_MARKX_STAR", ConstructorsOf<CAnnotationMarkX_Star>()},
        {"TA_ANNO_MARKER_L", ConstructorsOf<CAnnotationMarkerL>()},
        {"TA_ANNO_MARKER_R", ConstructorsOf<CAnnotationMarkerR>()},
        {"TA_ANNO_MEASURE_COMPARE", ConstructorsOf<CAnnotationMeasureCompare>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
