/*
 * Wraps a reading from the circumscale in a new value annotation, of the C class when cValue is
 * set and otherwise of the A class.
 */
#include "annotation/chiro/templates/AnnotationChiroAOTemplateCA.h"

#include "annotation/chiro/common/ChiroValueHolders.h"

namespace mervok::tarn::annotation {

AnnotationPtr CAnnotationChiroAOTemplateCA::MakeHolder(double value, bool cValue) const
{
    if (cValue) {
        return std::make_shared<CAnnotationChiroAO_C>(value);
    }
    return std::make_shared<CAnnotationChiroAO_A>(value);
}

} // namespace mervok::tarn::annotation
