/*
 * Lists the Blair tool under its type name for the factory; the static row outlives the call that
 * returns it.
 */
#include "annotation/chiro/blair/BlairKinds.h"

#include "annotation/chiro/blair/AnnotationChiroBlairUpperCervical.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable BlairKinds()
{
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroBlairUpperCervical::kTypeName, ConstructorsOf<CAnnotationChiroBlairUpperCervical>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
