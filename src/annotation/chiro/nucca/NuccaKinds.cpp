/*
 * Ties each type name of the NUCCA tools and reports to the constructors of the class behind it,
 * in one constant table handed to the annotation factory. Sixteen rows cover thirteen classes,
 * because three classes are also listed under an ORTHO name.
 */
#include "annotation/chiro/nucca/NuccaKinds.h"

#include "annotation/chiro/nucca/AnnotationChiroNUCCACONTACT.h"
#include "annotation/chiro/nucca/AnnotationChiroNUCCAOUT.h"
#include "annotation/chiro/nucca/AnnotationChiroNUCCAOUT_V.h"
#include "annotation/chiro/nucca/NuccaCircleTools.h"
#include "annotation/chiro/nucca/NuccaLines.h"
#include "annotation/chiro/nucca/NuccaVertexTools.h"

namespace mervok::tarn::annotation {

// Takes no input and changes nothing after the first call, so repeated calls describe the same
// rows.
AnnotationRegistrationTable NuccaKinds()
{
    // Static, so the rows are built once and outlive the call, even if the returned table only
    // refers to them. A protractor made through TA_ANNO_CHIRO_ORTHO_PROT has m_type
    // TA_ANNO_CHIRO_NUCCA_PROT, set by its constructor, so both names need a row.
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroNUCCAOUT::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAOUT>()},
        {CAnnotationChiroNUCCAOUT_V::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAOUT_V>()},
        {CAnnotationChiroNUCCAAR::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAAR>()},
        {CAnnotationChiroNUCCAVFL::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAVFL>()},
        {CAnnotationChiroNUCCAVSP::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAVSP>()},
        {CAnnotationChiroNUCCAIML::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAIML>()},
        {CAnnotationChiroNUCCAPROT::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAPROT>()},
        // The ORTHO analysis uses the same protractor and circle tools; they keep their NUCCA type names.
        {"TA_ANNO_CHIRO_ORTHO_PROT", ConstructorsOf<CAnnotationChiroNUCCAPROT>()},
        {CAnnotationChiroNUCCAACL::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAACL>()},
        {CAnnotationChiroNUCCAPL::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAPL>()},
        {CAnnotationChiroNUCCASLINE::kTypeName, ConstructorsOf<CAnnotationChiroNUCCASLINE>()},
        {CAnnotationChiroNUCCAA_C::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAA_C>()},
        {"TA_ANNO_CHIRO_ORTHO_C_A", ConstructorsOf<CAnnotationChiroNUCCAA_C>()},
        {CAnnotationChiroNUCCAA_A::kTypeName, ConstructorsOf<CAnnotationChiroNUCCAA_A>()},
        {"TA_ANNO_CHIRO_ORTHO_A_A", ConstructorsOf<CAnnotationChiroNUCCAA_A>()},
        {CAnnotationChiroNUCCACONTACT::kTypeName, ConstructorsOf<CAnnotationChiroNUCCACONTACT>()},
    };
    // The array converts to the return type with no row count written here, so a new row needs no
    // second edit.
    return table;
}

} // namespace mervok::tarn::annotation
