#include "annotation/chiro/epic/EpicKinds.h"

#include "annotation/chiro/epic/EpicLines.h"
#include "annotation/chiro/epic/EpicSixPointTools.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable EpicKinds()
{
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroEPICFAP::kTypeName, ConstructorsOf<CAnnotationChiroEPICFAP>()},
        {CAnnotationChiroEPICSagittalAtlasLine::kTypeName, ConstructorsOf<CAnnotationChiroEPICSagittalAtlasLine>()},
        {CAnnotationChiroEPICSagittalAxisLine::kTypeName, ConstructorsOf<CAnnotationChiroEPICSagittalAxisLine>()},
        {CAnnotationChiroEPICTransverseProcess::kTypeName, ConstructorsOf<CAnnotationChiroEPICTransverseProcess>()},
        {CAnnotationChiroEPICM::kTypeName, ConstructorsOf<CAnnotationChiroEPICM>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
