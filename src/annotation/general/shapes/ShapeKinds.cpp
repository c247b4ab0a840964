/*
 * Pairs the type name of each plain shape tool with the constructors of its class, in one table
 * handed out by a single function.
 */
#include "annotation/general/shapes/ShapeKinds.h"

#include "annotation/general/shapes/AnnotationArrow.h"
#include "annotation/general/shapes/AnnotationBox.h"
#include "annotation/general/shapes/AnnotationEllipse.h"
#include "annotation/general/shapes/AnnotationFreeEllipse.h"
#include "annotation/general/shapes/AnnotationFreehand.h"
#include "annotation/general/shapes/AnnotationLine.h"
#include "annotation/general/shapes/AnnotationPrintROI.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ShapeKinds()
{
    // Being static, the table is built on the first call and outlives it. The line, freehand and
    // print region names repeat the strings their constructors pass on, so change both together.
    static const AnnotationRegistration table[] = {
        {"TA_ANNO_LINE", ConstructorsOf<CAnnotationLine>()},
        {"TA_ANNO_FREEHAND", ConstructorsOf<CAnnotationFreehand>()},
        {"TA_ANNO_ELLIPSE", ConstructorsOf<CAnnotationEllipse>()},
        {"TA_ANNO_FREEELLIPSE", ConstructorsOf<CAnnotationFreeEllipse>()},
        {"TA_ANNO_BOX", ConstructorsOf<CAnnotationBox>()},
        {"TA_ANNO_ARROW", ConstructorsOf<CAnnotationArrow>()},
        {"TA_ANNO_PRINTROI", ConstructorsOf<CAnnotationPrintROI>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
