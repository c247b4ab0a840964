/*
 * Lists both leg length tools and the loss of motion tool for the annotation factory, one row per
 * class, with the type name beside the constructors. All calls share one static table.
 */
#include "annotation/chiro/measure/ChiroMeasureKinds.h"

#include "annotation/chiro/measure/AnnotationChiroLegLengths.h"
#include "annotation/chiro/measure/AnnotationChiroLossOfMotion.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ChiroMeasureKinds()
{
    static const AnnotationRegistration table[] = {
        {AnnotationChiroLegLengths::kTypeName, ConstructorsOf<AnnotationChiroLegLengths>()},
        {AnnotationChiroLegLengthsKnee::kTypeName, ConstructorsOf<AnnotationChiroLegLengthsKnee>()},
        {AnnotationChiroLossOfMotion::kTypeName, ConstructorsOf<AnnotationChiroLossOfMotion>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
