#include "annotation/chiro/nucca/NuccaKinds.h"

#include "annotation/chiro/nucca/NuccaVertexTools.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable NuccaKinds()
{
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroNUCCAVFL::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAVFL>()},
        {CAnnotationChiroNUCCAVSP::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAVSP>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
