/*
 * Lists the names under which chiropractic templates can be made, each with the constructors of
 * its class and the arguments they get. Several names may share one class: they differ in an
 * argument, as with the turned and unturned CA templates, or are plain aliases, as with the EPIC
 * names.
 */
#include "annotation/chiro/templates/TemplateKinds.h"

#include "annotation/chiro/templates/AnnotationChiroAOTemplateCA.h"
#include "annotation/chiro/templates/AnnotationChiroAOTemplateCAB.h"
#include "annotation/chiro/templates/AnnotationChiroAOTemplateLines.h"
#include "annotation/chiro/templates/AnnotationChiroNUCCACephMark.h"
#include "annotation/chiro/templates/AnnotationChiroNUCCATemplateCA.h"
#include "annotation/chiro/templates/AnnotationChiroNUCCATemplateCeph.h"
#include "annotation/chiro/templates/AnnotationChiroNUCCATemplateVS.h"
#include "annotation/chiro/templates/AnnotationChiroTemplateCircumscale.h"
#include "annotation/chiro/templates/AnnotationChiroTemplateGR.h"

namespace mervok::tarn::annotation {

// A template that is to be made by name through this table needs a row here, and the name is the
// link to it: renaming one cuts off whatever still asks for the old name. The alias rows repeat
// the class of another row, so a change to CAnnotationChiroAOTemplateVSL, for example, also
// reaches the EPIC HCL name.
AnnotationRegistrationTable TemplateKinds()
{
    using Circumscale = CAnnotationChiroTemplateCircumscale;
    // Built on the first call and kept until the program ends, so later calls reuse the same rows.
    // The circumscale row passes the same values as its constructor's defaults: no rotation and
    // NUCCA numbers.
    static const AnnotationRegistration table[] = {
        {Circumscale::kTypeName, ConstructorsOf<Circumscale>(0.0, Circumscale::kNUCCANumbers)},
        {CAnnotationChiroTemplateGR::kTypeName, ConstructorsOf<CAnnotationChiroTemplateGR>()},
        // The C names make the template turned for the C reading, and never copy a source.
        {"TA_ANNO_CHIRO_AO_T_CA", ConstructorsOf<CAnnotationChiroAOTemplateCA>(false)},
        {"TA_ANNO_CHIRO_AO_T_A", ConstructorsOf<CAnnotationChiroAOTemplateCA>(false)},
        {"TA_ANNO_CHIRO_AO_T_C", ConstructorsOf<CAnnotationChiroAOTemplateCA>(true)},
        {"TA_ANNO_CHIRO_NUCCA_T_CA", ConstructorsOf<CAnnotationChiroNUCCATemplateCA>(false)},
        {"TA_ANNO_CHIRO_NUCCA_T_A", ConstructorsOf<CAnnotationChiroNUCCATemplateCA>(false)},
        {"TA_ANNO_CHIRO_NUCCA_T_C", ConstructorsOf<CAnnotationChiroNUCCATemplateCA>(true)},
        {CAnnotationChiroAOTemplateCAB::kTypeName, ConstructorsOf<CAnnotationChiroAOTemplateCAB>()},
        {"TA_ANNO_CHIRO_EPIC_T_CAB", ConstructorsOf<CAnnotationChiroAOTemplateCAB>()},
        {CAnnotationChiroAOTemplateFCL::kTypeName, ConstructorsOf<CAnnotationChiroAOTemplateFCL>()},
        {"TA_ANNO_CHIRO_EPIC_FCL", ConstructorsOf<CAnnotationChiroAOTemplateFCL>()},
        {CAnnotationChiroAOTemplateVSL::kTypeName, ConstructorsOf<CAnnotationChiroAOTemplateVSL>()},
        {"TA_ANNO_CHIRO_EPIC_T_HCL", ConstructorsOf<CAnnotationChiroAOTemplateVSL>()},
        {CAnnotationChiroNUCCATemplateCeph::kTypeName, ConstructorsOf<CAnnotationChiroNUCCATemplateCeph>()},
        {CAnnotationChiroNUCCATemplateVS::kTypeName, ConstructorsOf<CAnnotationChiroNUCCATemplateVS>()},
        {CAnnotationChiroNUCCACephMark::kTypeName, ConstructorsOf<CAnnotationChiroNUCCACephMark>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
