#include "annotation/chiro/templates/TemplateKinds.h"

#include "annotation/chiro/templates/AnnotationChiroTemplateCircumscale.h"
#include "annotation/chiro/templates/AnnotationChiroTemplateGR.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable TemplateKinds()
{
    using Circumscale = CAnnotationChiroTemplateCircumscale;
    static const AnnotationRegistration table[] = {
        {Circumscale::kTypeName, ConstructorsOf<Circumscale>(0.0, Circumscale::kNUCCANumbers)},
        {CAnnotationChiroTemplateGR::kTypeName, ConstructorsOf<CAnnotationChiroTemplateGR>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
