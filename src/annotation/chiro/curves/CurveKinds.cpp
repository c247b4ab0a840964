/*
 * Gives the factory its rows for the spine-curve tools, each pairing a type name with the
 * constructors of a class and, for some, the radius handed to them. Two chord-curve names share
 * one class and one radius.
 */
#include "annotation/chiro/curves/CurveKinds.h"

#include "annotation/chiro/curves/AnnotationChiroCSpineAnalysis.h"
#include "annotation/chiro/curves/AnnotationChiroCSpineSegmentAnalysis.h"
#include "annotation/chiro/curves/AnnotationChiroCurve.h"
#include "annotation/chiro/curves/AnnotationChiroIdealCurve.h"
#include "annotation/chiro/curves/AnnotationChiroPerfectCurve.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable CurveKinds()
{
    // Static storage builds the rows once, at the first call, and keeps them alive after the
    // return. The lumbar row uses the same class as the two above it; only the radius argument
    // differs.
    static const AnnotationRegistration table[] = {
        {"TA_ANNO_CHIRO_CURVE", ConstructorsOf<CAnnotationChiroCurve>(CChordArcTool::kUnknownRadius)},
        {"TA_ANNO_CHIROCURVE", ConstructorsOf<CAnnotationChiroCurve>(CChordArcTool::kUnknownRadius)},
        {"TA_ANNO_CHIRO_CURVE_LUMBAR", ConstructorsOf<CAnnotationChiroCurve>(CAnnotationChiroCurve::kLumbarRadius)},
        {CAnnotationChiroIdealCurve::kTypeName,
         ConstructorsOf<CAnnotationChiroIdealCurve>(CAnnotationChiroIdealCurve::kUnknownRadius)},
        {CAnnotationChiroPerfectCurve::kTypeName, ConstructorsOf<CAnnotationChiroPerfectCurve>()},
        {CAnnotationChiroCSpineAnalysis::kTypeName,
         ConstructorsOf<CAnnotationChiroCSpineAnalysis>(CChordArcTool::kUnknownRadius)},
        {CAnnotationChiroCSpineSegmentAnalysis::kTypeName, ConstructorsOf<CAnnotationChiroCSpineSegmentAnalysis>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
