/*
 * Lists the sacrum distance and weight line tools for the factory, pairing each type name with its
 * constructors. The rows are static, so they outlive the call that returns them.
 */
#include "annotation/chiro/plumb/PlumbLineKinds.h"

#include "annotation/chiro/plumb/AnnotationChiroSacrumDistance.h"
#include "annotation/chiro/plumb/AnnotationChiroWeightLine.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable PlumbLineKinds()
{
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroSacrumDistance::kTypeName, ConstructorsOf<CAnnotationChiroSacrumDistance>()},
        {CAnnotationChiroWeightLine::kTypeName, ConstructorsOf<CAnnotationChiroWeightLine>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
