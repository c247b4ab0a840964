/*
 * Builds axes, angles and points from the shared vector functions, and searches the image's
 * annotations for another tool to take points from.
 */
#include "annotation/general/podiatry/PodiatryGeometry.h"

#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

CVector3 UnitBetween(POINT a, POINT b)
{
    CVector3 v = VectorBetween(a, b);
    v.Normalize();
    return v;
}

CVector3 PairAxis(POINT a1, POINT a2, POINT b1, POINT b2)
{
    return UnitBetween(Midpoint(a1, a2), Midpoint(b1, b2));
}

double AxisAngle(const CVector3& a, const CVector3& b)
{
    return AngleBetweenVectors(a, b);
}

std::optional<POINT> RoundCrossing(const CVector3& crossing)
{
    return RoundPoint({crossing.x, crossing.y});
}

graphics::PointF Beyond(POINT from, POINT to, double t)
{
    // Widening to double before subtracting keeps distant int coordinates from overflowing. t = 0
    // gives from, 1 gives to, and 2 goes as far again beyond to.
    return {from.x + t * (double(to.x) - from.x), from.y + t * (double(to.y) - from.y)};
}

AnnotationPtr LastCompleteSource(CTarnImage& image, const CTarnAnnotation& self, const std::string& typeName,
                                 std::size_t minPoints)
{
    AnnotationPtr found;
    for (const auto& [name, annotation] : image.GetAnnotations()) {
        if (!annotation || annotation.get() == &self) {
            continue;
        }
        if (annotation->GetType() != typeName && annotation->GetAliasTypeName() != typeName) {
            continue;
        }
        if (annotation->GetState() != CTarnAnnotation::kStateCreating && annotation->GetPoints().size() >= minPoints) {
            // There is no early exit, so a later match replaces an earlier one: of two complete
            // tools followed by a half-placed one, the second is returned.
            found = annotation;
        }
    }
    return found;
}

} // namespace mervok::tarn::annotation
