/*
 * Lists the guide line tools for the annotation factory, pairing the type name of each class with
 * constructors made from that same class.
 */
#include "annotation/chiro/guides/GuideLineKinds.h"

#include "annotation/chiro/guides/AnnotationChiroCenterLine.h"
#include "annotation/chiro/guides/AnnotationChiroCenterPoint.h"
#include "annotation/chiro/guides/AnnotationChiroExtendedLine.h"
#include "annotation/chiro/guides/AnnotationChiroVLine.h"
#include "annotation/chiro/guides/ReferenceLines.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable GuideLineKinds()
{
    // Static, so the rows outlive the call even where the returned table only refers to them. A
    // new guide line needs its own row here, with name and class matching.
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroCenterPoint::kTypeName, ConstructorsOf<CAnnotationChiroCenterPoint>()},
        {CAnnotationChiroVLine::kTypeName, ConstructorsOf<CAnnotationChiroVLine>()},
        {CAnnotationChiroCenterLine::kTypeName, ConstructorsOf<CAnnotationChiroCenterLine>()},
        {CAnnotationChiroExtendedLine::kTypeName, ConstructorsOf<CAnnotationChiroExtendedLine>()},
        {CAnnotationChiroAPLine::kTypeName, ConstructorsOf<CAnnotationChiroAPLine>()},
        {CAnnotationChiroLatLine::kTypeName, ConstructorsOf<CAnnotationChiroLatLine>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
