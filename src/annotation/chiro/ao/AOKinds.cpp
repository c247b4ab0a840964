/*
 * Pairs annotation type names with the constructors of the AO classes they create. A class known
 * under a second name has a second row with the same constructors, so both names lead to the same
 * behaviour.
 */
#include "annotation/chiro/ao/AOKinds.h"

#include "annotation/chiro/ao/AnnotationChiroAOAFP.h"
#include "annotation/chiro/ao/AnnotationChiroAOAXSP.h"
#include "annotation/chiro/ao/AnnotationChiroAOCircles.h"
#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/ao/AnnotationChiroAOOUT.h"
#include "annotation/chiro/ao/AnnotationChiroAOOUT_V.h"
#include "annotation/chiro/ao/AnnotationChiroAOVAL.h"

namespace mervok::tarn::annotation {

// The rows are static: they are built at the first call and outlive it, so a result that refers to
// them stays valid. A class's own name is taken from its kTypeName, which keeps the row in step
// with the class, while the second names exist here as plain literals. A further name for an
// existing class needs just another row.
AnnotationRegistrationTable AOKinds()
{
    // The EPIC and NUCCA names make the AO class, which keeps its AO type name.
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroAOAXSP::kTypeName, ConstructorsOf<CAnnotationChiroAOAXSP>()},
        {"TA_ANNO_CHIRO_EPIC_AXR", ConstructorsOf<CAnnotationChiroAOAXSP>()},
        {CAnnotationChiroAOVAL::kTypeName, ConstructorsOf<CAnnotationChiroAOVAL>()},
        {"TA_ANNO_CHIRO_EPIC_HAP", ConstructorsOf<CAnnotationChiroAOVAL>()},
        {CAnnotationChiroAO_FCL::kTypeName, ConstructorsOf<CAnnotationChiroAO_FCL>()},
        {"TA_ANNO_CHIRO_NUCCA_CSL", ConstructorsOf<CAnnotationChiroAO_FCL>()},
        {CAnnotationChiroAO_VSL::kTypeName, ConstructorsOf<CAnnotationChiroAO_VSL>()},
        {CAnnotationChiroAOAFP::kTypeName, ConstructorsOf<CAnnotationChiroAOAFP>()},
        {CAnnotationChiroAOA_C::kTypeName, ConstructorsOf<CAnnotationChiroAOA_C>()},
        {"TA_ANNO_CHIRO_EPIC_A_C", ConstructorsOf<CAnnotationChiroAOA_C>()},
        {CAnnotationChiroAOA_A::kTypeName, ConstructorsOf<CAnnotationChiroAOA_A>()},
        {"TA_ANNO_CHIRO_EPIC_A_A", ConstructorsOf<CAnnotationChiroAOA_A>()},
        {CAnnotationChiroAOOUT::kTypeName, ConstructorsOf<CAnnotationChiroAOOUT>()},
        {CAnnotationChiroAOOUT_V::kTypeName, ConstructorsOf<CAnnotationChiroAOOUT_V>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
