// The registration table of the axis, spot, radial, femoral-head and circle tools.
#include "annotation/general/FigureToolKinds.h"

#include "annotation/general/axis/AnnotationHAxis.h"
#include "annotation/general/circle/AnnotationCircle.h"
#include "annotation/general/circle/AnnotationRadialCircle.h"
#include "annotation/general/femoralhead/AnnotationFemoralHeadMeasurement.h"
#include "annotation/general/radial/AnnotationRadialAngle.h"
#include "annotation/general/radial/AnnotationRadialLength.h"
#include "annotation/general/spot/AnnotationMarkSpot.h"

namespace mervok::tarn::annotation {

// Pairs each tool's key string with the constructors of its class. A further tool of this group
// needs its header included above and a row here; the array takes its size from the rows, so there
// is no count to adjust.
AnnotationRegistrationTable FigureToolKinds()
{
    // Being static, the rows are built once, on the first call, and live until the program ends,
    // so they outlast the returned table.
    static const AnnotationRegistration table[] = {
        {"TA_ANNO_HAXIS", ConstructorsOf<CAnnotationHAxis>()},
        {"TA_ANNO_MARKSPOT", ConstructorsOf<CAnnotationMarkSpot>()},
        {"TA_ANNO_RADIALANGLE", ConstructorsOf<CAnnotationRadialAngle>()},
        {"TA_ANNO_RADIALLENGTH", ConstructorsOf<CAnnotationRadialLength>()},
        {"TA_ANNO_FEMORALHEADMEASUREMENT", ConstructorsOf<CAnnotationFemoralHeadMeasurement>()},
        {"TA_ANNO_CIRCLE", ConstructorsOf<CAnnotationCircle>()},
        {"TA_ANNO_RADIAL_CIRCLE", ConstructorsOf<CAnnotationRadialCircle>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
