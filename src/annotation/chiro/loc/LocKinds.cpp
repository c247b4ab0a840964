/*
 * Lists the three LOC tools for the annotation factory, pairing each type name with the
 * constructors of its class. A tool needs a row here to be offered through this table.
 */
#include "annotation/chiro/loc/LocKinds.h"

#include "annotation/chiro/loc/AnnotationChiroLOCBasic.h"
#include "annotation/chiro/loc/AnnotationChiroLOCOUT.h"
#include "annotation/chiro/loc/AnnotationChiroLOCSCurve.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable LocKinds()
{
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroLOCBasic::kTypeName, ConstructorsOf<CAnnotationChiroLOCBasic>()},
        {CAnnotationChiroLOCSCurve::kTypeName, ConstructorsOf<CAnnotationChiroLOCSCurve>()},
        {CAnnotationChiroLOCOUT::kTypeName, ConstructorsOf<CAnnotationChiroLOCOUT>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
