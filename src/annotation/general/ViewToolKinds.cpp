// The registration table of the shutters, cut line, magnifier, window-level box, IM angle, heart score and
// free text.
#include "annotation/general/ViewToolKinds.h"

#include "annotation/general/cutline/AnnotationCutline.h"
#include "annotation/general/imangle/AnnotationIMAngle.h"
#include "annotation/general/magnify/AnnotationMagnify.h"
#include "annotation/general/shutter/AnnotationShutterBox.h"
#include "annotation/general/shutter/AnnotationShutterEllipse.h"
#include "annotation/general/shutter/AnnotationShutterFreehand.h"
#include "annotation/general/text/AnnotationText.h"
#include "annotation/general/vetvhs/AnnotationVetVHS.h"
#include "annotation/general/wlbox/AnnotationAutoWLROI.h"

namespace mervok::tarn::annotation {

// Lists the key string and constructors of each view tool, the shutters among them. Every call
// returns a table over the same rows, which are set up during the first call and not changed
// afterwards. To add a tool, include the header that declares its class and append a row.
AnnotationRegistrationTable ViewToolKinds()
{
    // The rows are const and static: callers share them without being able to alter them, and they
    // stay in place after this function returns, whether the table type copies them or not.
    static const AnnotationRegistration table[] = {
        {"TA_ANNO_AUTOWLROI", ConstructorsOf<CAnnotationAutoWLROI>()},
        {"TA_ANNO_TEXT", ConstructorsOf<CAnnotationText>()},
        {"TA_ANNO_SHUTTER_BOX", ConstructorsOf<CAnnotationShutterBox>()},
        {"TA_ANNO_SHUTTER_ELLIPSE", ConstructorsOf<CAnnotationShutterEllipse>()},
        {"TA_ANNO_SHUTTER_FREEHAND", ConstructorsOf<CAnnotationShutterFreehand>()},
        {"TA_ANNO_CUTLINE", ConstructorsOf<CAnnotationCutline>()},
        {"TA_ANNO_MAGNIFY", ConstructorsOf<CAnnotationMagnify>()},
        {"TA_ANNO_IMANGLE", ConstructorsOf<CAnnotationIMAngle>()},
        {"TA_ANNO_VETVHS", ConstructorsOf<CAnnotationVetVHS>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
