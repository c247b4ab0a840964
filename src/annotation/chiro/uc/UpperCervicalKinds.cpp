#include "annotation/chiro/uc/UpperCervicalKinds.h"

#include "annotation/chiro/uc/AnnotationChiroORTHOCSL.h"
#include "annotation/chiro/uc/AnnotationChiroORTHOLA.h"
#include "annotation/chiro/uc/AnnotationChiroORTHOOUT.h"
#include "annotation/chiro/uc/AnnotationChiroORTHOPL.h"
#include "annotation/chiro/uc/AnnotationChiroUCSLINE.h"
#include "annotation/chiro/uc/OrthoVertexTools.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable UpperCervicalKinds()
{
    // The generic upper-cervical PL line has no name of its own here: it is only ever created as one of
    // the analyses' PL lines.
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroORTHOCSL::kTypeName, ConstructorsOf<CAnnotationChiroORTHOCSL>()},
        {CAnnotationChiroORTHOCSL::kEpicTypeName, ConstructorsOf<CAnnotationChiroORTHOCSL>()},
        {CAnnotationChiroORTHOLA::kTypeName, ConstructorsOf<CAnnotationChiroORTHOLA>()},
        {CAnnotationChiroORTHOOUT::kTypeName, ConstructorsOf<CAnnotationChiroORTHOOUT>()},
        {"TA_ANNO_CHIRO_ORTHO_PL", ConstructorsOf<CAnnotationChiroORTHOPL>()},
        {CAnnotationChiroORTHOVERTEX::kTypeName, ConstructorsOf<CAnnotationChiroORTHOVERTEX>()},
        {CAnnotationChiroORTHOVERTEX_ALT::kTypeName, ConstructorsOf<CAnnotationChiroORTHOVERTEX_ALT>()},
        {"TA_ANNO_CHIRO_UC_SLINE", ConstructorsOf<CAnnotationChiroUCSLINE>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
