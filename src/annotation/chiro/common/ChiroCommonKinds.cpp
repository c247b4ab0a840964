/*
 * Lists the five value holders, each under its own type name, for the factory to construct.
 */
#include "annotation/chiro/common/ChiroCommonKinds.h"

#include "annotation/chiro/common/ChiroValueHolders.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ChiroCommonKinds()
{
    // Static rows stay alive after the return. The 0.0 matches the default of the holders' own
    // constructors.
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroAO_C::kTypeName, ConstructorsOf<CAnnotationChiroAO_C>(0.0)},
        {CAnnotationChiroAO_A::kTypeName, ConstructorsOf<CAnnotationChiroAO_A>(0.0)},
        {CAnnotationChiroAO_CAB::kTypeName, ConstructorsOf<CAnnotationChiroAO_CAB>(0.0)},
        {CAnnotationChiroNUCCA_C::kTypeName, ConstructorsOf<CAnnotationChiroNUCCA_C>(0.0)},
        {CAnnotationChiroNUCCA_A::kTypeName, ConstructorsOf<CAnnotationChiroNUCCA_A>(0.0)},
    };
    return table;
}

} // namespace mervok::tarn::annotation
