/*
 * Makes the sided PL line check its side against the FCL line, by type name.
 */
#include "annotation/chiro/ao/AnnotationChiroAOAFP.h"

#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"

namespace mervok::tarn::annotation {

bool CChiroFCLSidedPL::CheckCSLSide(CTarnImage& image)
{
    return CheckCSLSideAgainst(image, CAnnotationChiroAO_FCL::kTypeName);
}

} // namespace mervok::tarn::annotation
