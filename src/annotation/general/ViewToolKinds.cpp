// The registration table of the shutters, cut line, magnifier, window-level box, IM angle, heart score and
// free text.
#include "annotation/general/ViewToolKinds.h"

#include "annotation/general/cutline/AnnotationCutline.h"
#include "annotation/general/imangle/AnnotationIMAngle.h"
#include "annotation/general/text/AnnotationText.h"
#include "annotation/general/vetvhs/AnnotationVetVHS.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ViewToolKinds()
{
    static const AnnotationRegistration table[] = {
        {"TA_ANNO_TEXT", ConstructorsOf<CAnnotationText>()},
        {"TA_ANNO_CUTLINE", ConstructorsOf<CAnnotationCutline>()},
        {"TA_ANNO_IMANGLE", ConstructorsOf<CAnnotationIMAngle>()},
        {"TA_ANNO_VETVHS", ConstructorsOf<CAnnotationVetVHS>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
