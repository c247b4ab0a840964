// The registration table of the Penning motion analysis.
#include "annotation/chiro/penning/PenningKinds.h"

#include "annotation/chiro/penning/AnnotationChiroPenning.h"
#include "annotation/chiro/penning/AnnotationChiroPenningLumbar.h"
#include "annotation/chiro/penning/AnnotationChiroPenningLumbarOUT.h"
#include "annotation/chiro/penning/AnnotationChiroPenningOUT.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable PenningKinds()
{
    // The table is static, so it is built on the first call and stays in place for the rest of the
    // run, whatever the returned table refers to. Each row ties a type name to the constructors of
    // one class, so a name must stay paired with its own class.
    static const AnnotationRegistration table[] = {
        {"TA_ANNO_CHIRO_PENNING", ConstructorsOf<CAnnotationChiroPenning>()},
        {"TA_ANNO_CHIRO_PENNING_LUMBAR", ConstructorsOf<CAnnotationChiroPenningLumbar>()},
        {"TA_ANNO_CHIRO_PENNING_CALCULATIONS", ConstructorsOf<CAnnotationChiroPenningOUT>()},
        {"TA_ANNO_CHIRO_PENNING_LUMBAR_CALCULATIONS", ConstructorsOf<CAnnotationChiroPenningLumbarOUT>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
