/*
 * Pairs the ilium tool's type name with its constructors in a static table, so the rows outlive
 * the call.
 */
#include "annotation/chiro/ilium/IliumKinds.h"

#include "annotation/chiro/ilium/AnnotationChiroIlium.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable IliumKinds()
{
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroIlium::kTypeName, ConstructorsOf<CAnnotationChiroIlium>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
