// The registration table of the spine-level markers. The factory passes step 0, so each new marker takes
// the next level of the process's counters without resetting them.
#include "annotation/general/spine/SpineMarkerKinds.h"

#include "annotation/general/spine/AnnotationMarkerSL.h"
#include "annotation/general/spine/AnnotationMarkerSL3D.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable SpineMarkerKinds()
{
    static const AnnotationRegistration table[] = {
        {"TA_ANNO_MARKER_SL", ConstructorsOf<CAnnotationMarkerSL>(0, 0, false)},
        {"TA_ANNO_MARKER_SL3D", ConstructorsOf<CAnnotationMarkerSL3D>(0, 0)},
    };
    return table;
}

} // namespace mervok::tarn::annotation
