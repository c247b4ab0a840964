/*
 * Turns a finished CA reading into the value annotation for its side, a C holder when the flag is
 * set and an A holder otherwise.
 */
#include "annotation/chiro/templates/AnnotationChiroNUCCATemplateCA.h"

#include "annotation/chiro/common/ChiroValueHolders.h"

namespace mervok::tarn::annotation {

AnnotationPtr CAnnotationChiroNUCCATemplateCA::MakeHolder(double value, bool cValue) const
{
    if (cValue) {
        return std::make_shared<CAnnotationChiroNUCCA_C>(value);
    }
    return std::make_shared<CAnnotationChiroNUCCA_A>(value);
}

} // namespace mervok::tarn::annotation
