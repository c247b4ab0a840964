/*
 * Gives the factory its single row for the relative-angle tool, held in a static table that
 * outlives the call.
 */
#include "annotation/chiro/relative/ChiroRelativeKinds.h"

#include "annotation/chiro/relative/AnnotationChiroRelativeAngle.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ChiroRelativeKinds()
{
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroRelativeAngle::kTypeName, ConstructorsOf<CAnnotationChiroRelativeAngle>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
