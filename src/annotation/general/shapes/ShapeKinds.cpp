#include "annotation/general/shapes/ShapeKinds.h"

#include "annotation/general/shapes/AnnotationLine.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ShapeKinds()
{
    static const AnnotationRegistration table[] = {
        {"TA_ANNO_LINE", ConstructorsOf<CAnnotationLine>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
