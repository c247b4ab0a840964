/*
 * Lists the line tools of this folder for the factory, pairing each type name with the
 * constructors of its class.
 */
#include "annotation/chiro/lines/ChiroLineKinds.h"

#include "annotation/chiro/lines/AnnotationChiroEyelineToAtlasPlane.h"
#include "annotation/chiro/lines/AnnotationChiroGLines.h"
#include "annotation/chiro/lines/AnnotationChiroSpinousMidpoint.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable ChiroLineKinds()
{
    // Static, so the rows are built once, on the first call, and stay in place after it returns.
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroEyelineToAtlasPlane::kTypeName, ConstructorsOf<CAnnotationChiroEyelineToAtlasPlane>()},
        {CAnnotationChiroSpinousMidpoint::kTypeName, ConstructorsOf<CAnnotationChiroSpinousMidpoint>()},
        {CAnnotationChiroGLines::kTypeName, ConstructorsOf<CAnnotationChiroGLines>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
