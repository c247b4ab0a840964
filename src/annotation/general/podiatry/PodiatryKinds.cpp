/*
 * Pairs the type name of each podiatry tool with its constructors, for the annotation factory.
 */
#include "annotation/general/podiatry/PodiatryKinds.h"

#include "annotation/general/podiatry/AnnotationPodCALC.h"
#include "annotation/general/podiatry/AnnotationPodCalTal.h"
#include "annotation/general/podiatry/AnnotationPodFF.h"
#include "annotation/general/podiatry/AnnotationPodLT.h"
#include "annotation/general/podiatry/AnnotationPodMPAR.h"
#include "annotation/general/podiatry/AnnotationPodTaloCalc.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable PodiatryKinds()
{
    // A row takes both entries from one class, so a copied row must change both, or the name would
    // create another kind of tool. The table is static, so its rows outlive the call.
    static const AnnotationRegistration table[] = {
        {CAnnotationPodCalTal::kTypeName, ConstructorsOf<CAnnotationPodCalTal>()},
        {CAnnotationPodTaloCalc::kTypeName, ConstructorsOf<CAnnotationPodTaloCalc>()},
        {CAnnotationPodLT::kTypeName, ConstructorsOf<CAnnotationPodLT>()},
        {CAnnotationPodCALC::kTypeName, ConstructorsOf<CAnnotationPodCALC>()},
        {CAnnotationPodFF::kTypeName, ConstructorsOf<CAnnotationPodFF>()},
        {CAnnotationPodMPAR::kTypeName, ConstructorsOf<CAnnotationPodMPAR>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
