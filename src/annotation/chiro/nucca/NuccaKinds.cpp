#include "annotation/chiro/nucca/NuccaKinds.h"

#include "annotation/chiro/nucca/AnnotationChiroNUCCACONTACT.h"
#include "annotation/chiro/nucca/NuccaLines.h"
#include "annotation/chiro/nucca/NuccaVertexTools.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable NuccaKinds()
{
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroNUCCAVFL::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAVFL>()},
        {CAnnotationChiroNUCCAVSP::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAVSP>()},
        {CAnnotationChiroNUCCAIML::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAIML>()},
        {CAnnotationChiroNUCCAPROT::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAPROT>()},
        // The ORTHO analysis uses the same protractor; it keeps the NUCCA type name.
        {"TA_ANNO_CHIRO_ORTHO_PROT", ConstructorsOf<CAnnotationChiroNUCCAPROT>()},
        {CAnnotationChiroNUCCASLINE::kTypeName, ConstructorsOf<CAnnotationChiroNUCCASLINE>()},
        {CAnnotationChiroNUCCACONTACT::kTypeName, ConstructorsOf<CAnnotationChiroNUCCACONTACT>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
