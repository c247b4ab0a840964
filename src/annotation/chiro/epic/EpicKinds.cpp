/*
 * Lists the EPIC line, point and report tools as pairs of type name and constructors, and hands
 * the list over as one registration table.
 */
#include "annotation/chiro/epic/EpicKinds.h"

#include "annotation/chiro/epic/AnnotationChiroEPICOUT.h"
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_A.h"
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_S.h"
#include "annotation/chiro/epic/AnnotationChiroEPICOUT_V.h"
#include "annotation/chiro/epic/EpicLines.h"
#include "annotation/chiro/epic/EpicSixPointTools.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable EpicKinds()
{
    // Each row takes the name and the constructors from the same class; a row that mixed two
    // classes would build the wrong tool for a name. The horizontal report also finds the frontal
    // one by its kTypeName, so these names serve for more than creation. The array is static, so
    // its rows stay in place after the return.
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroEPICFAP::kTypeName, ConstructorsOf<CAnnotationChiroEPICFAP>()},
        {CAnnotationChiroEPICSagittalAtlasLine::kTypeName, ConstructorsOf<CAnnotationChiroEPICSagittalAtlasLine>()},
        {CAnnotationChiroEPICSagittalAxisLine::kTypeName, ConstructorsOf<CAnnotationChiroEPICSagittalAxisLine>()},
        {CAnnotationChiroEPICTransverseProcess::kTypeName, ConstructorsOf<CAnnotationChiroEPICTransverseProcess>()},
        {CAnnotationChiroEPICM::kTypeName, ConstructorsOf<CAnnotationChiroEPICM>()},
        {CAnnotationChiroEPICOUT::kTypeName, ConstructorsOf<CAnnotationChiroEPICOUT>()},
        {CAnnotationChiroEPICOUT_V::kTypeName, ConstructorsOf<CAnnotationChiroEPICOUT_V>()},
        {CAnnotationChiroEPICOUT_S::kTypeName, ConstructorsOf<CAnnotationChiroEPICOUT_S>()},
        {CAnnotationChiroEPICOUT_A::kTypeName, ConstructorsOf<CAnnotationChiroEPICOUT_A>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
