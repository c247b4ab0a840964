/*
 * Pairs the type name of each patient-space tool with its constructors, so that a factory can
 * create the tool from the name.
 */
#include "annotation/general/space3d/Space3DKinds.h"

#include "annotation/general/space3d/AnnotationAngle3D.h"
#include "annotation/general/space3d/AnnotationMeasure3D.h"
#include "annotation/general/space3d/AnnotationPoint3D.h"
#include "annotation/general/space3d/AnnotationROI3D.h"
#include "annotation/general/space3d/AnnotationRay3D.h"

namespace mervok::tarn::annotation {

AnnotationRegistrationTable Space3DKinds()
{
    // Built once, on the first call. A further tool needs its own row here, with the type name its
    // class declares.
    static const AnnotationRegistration table[] = {
        {CAnnotationPoint3D::kTypeName, ConstructorsOf<CAnnotationPoint3D>()},
        {CAnnotationMeasure3D::kTypeName, ConstructorsOf<CAnnotationMeasure3D>()},
        {CAnnotationAngle3D::kTypeName, ConstructorsOf<CAnnotationAngle3D>()},
        {CAnnotationRay3D::kTypeName, ConstructorsOf<CAnnotationRay3D>()},
        {CAnnotationROI3D::kTypeName, ConstructorsOf<CAnnotationROI3D>()},
    };
    return table;
}

} // namespace mervok::tarn::annotation
