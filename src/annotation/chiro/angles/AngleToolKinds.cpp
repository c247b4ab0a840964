/*
 * Maps type names to the constructors of the angle tools. A class may stand under several names:
 * the orthogonal angle has two and the level tool three, where only the V name passes true and so
 * starts vertical.
 */
#include "annotation/chiro/angles/AngleToolKinds.h"

#include "annotation/chiro/angles/AnnotationChiroLevelTool.h"
#include "annotation/chiro/angles/BaselineAngles.h"
#include "annotation/chiro/angles/HorizontalAngles.h"
#include "annotation/chiro/angles/ModifiedAngles.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable AngleToolKinds()
{
    // Static storage keeps the rows alive after the return, so the table handed out may refer to
    // them. The level tool sets its own type name, so an object made under the H or V name carries
    // the common one.
    static const AnnotationRegistration table[] = {
        {CAnnotationChiroHorizontalAngle::kTypeName, ConstructorsOf<CAnnotationChiroHorizontalAngle>()},
        {"TA_ANNO_CHIRO_HORIZONTALORTHOGONALANGLE", ConstructorsOf<CAnnotationChiroHorizontalOrthogonalAngle>()},
        {CAnnotationChiroHorizontalOrthogonalAngle::kTypeName,
         ConstructorsOf<CAnnotationChiroHorizontalOrthogonalAngle>()},
        {CAnnotationChiroLevelTool::kTypeName, ConstructorsOf<CAnnotationChiroLevelTool>(false)},
        {"TA_ANNO_CHIRO_HLEVELTOOL", ConstructorsOf<CAnnotationChiroLevelTool>(false)},
        {"TA_ANNO_CHIRO_VLEVELTOOL", ConstructorsOf<CAnnotationChiroLevelTool>(true)},
        {CAnnotationChiroMCobb::kTypeName, ConstructorsOf<CAnnotationChiroMCobb>()},
        {CAnnotationChiroMAngle::kTypeName, ConstructorsOf<CAnnotationChiroMAngle>()},
        {CAnnotationChiroBaselineAngle::kTypeName, ConstructorsOf<CAnnotationChiroBaselineAngle>()},
        {CAnnotationChiroBaselineAngleO::kTypeName, ConstructorsOf<CAnnotationChiroBaselineAngleO>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
