/*
 * Measures the angle between two axes, each defined by the midpoints of two pairs of placed
 * points. Clicks append the points one by one until there are eight; Draw then works through them
 * in stages, showing handles first, the first axis from four points on, and the second axis with
 * the label once all eight exist. The labelled angle is computed on the screen points of both
 * axes, while GetValue works on the stored image points and needs no conversion.
 */
#include "annotation/general/imangle/AnnotationIMAngle.h"

#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/general/CreationClicks.h"
#include "annotation/general/angle/AngleDrawing.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

namespace {

// How far each axis runs beyond its midpoints, in lengths of the axis.
constexpr double kAxisExtension = 10.0;

// The axis through the midpoints of the pairs (first, first + 1) and (first + 2, first + 3), on the screen.
std::optional<std::pair<POINT, POINT>> ScreenAxis(CTarnImage& image, const std::vector<POINT>& points,
                                                  std::size_t first)
{
    // The midpoints are taken in image coordinates and converted together, so the caller gets both
    // ends of the axis or none. The caller must make sure that first + 3 is a valid index.
    std::vector<POINT> axis{Midpoint(points[first], points[first + 1]), Midpoint(points[first + 2], points[first + 3])};
    if (!image.ImageToScreenPoints(axis)) {
        return std::nullopt;
    }
    return std::pair{axis[0], axis[1]};
}

// Degrees between the two axes' directions, 0..180. An axis of no length has no direction and gives 0
// rather than an undefined angle.
double AxisAngle(std::pair<POINT, POINT> a, std::pair<POINT, POINT> b)
{
    // Each direction runs from the first pair's midpoint to the second pair's, so the order of the
    // pairs counts: axes that give 10 degrees give 170 when one of them is placed the other way
    // round.
    const CVector3 da = VectorBetween(a.first, a.second), db = VectorBetween(b.first, b.second);
    if (da.Length() == 0.0 || db.Length() == 0.0) {
        return 0.0;
    }
    return AngleBetweenVectors(da, db);
}

} // namespace

bool CAnnotationIMAngle::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return PointPerClickCreationClick(*this, image, screenPoint, kPointCount);
}

void CAnnotationIMAngle::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, screen);
        if (m_points.size() < 4) {
            return;
        }
        const auto first = ScreenAxis(image, m_points, 0);
        if (!first) {
            return;
        }
        DrawExtendedLine(canvas, style.pen, first->first, first->second, kAxisExtension);
        // With five to seven points the second axis is still incomplete, and ScreenAxis would read
        // past the last point.
        if (m_points.size() != kPointCount) {
            return;
        }
        const auto second = ScreenAxis(image, m_points, 4);
        if (!second) {
            return;
        }
        DrawExtendedLine(canvas, style.pen, second->first, second->second, kAxisExtension);
        const POINT a = Midpoint(first->first, first->second), b = Midpoint(second->first, second->second);
        DrawLabel(canvas, style, DegreesText(AxisAngle(*first, *second)), ToPointF(Midpoint(a, b)));
    });
}

void CAnnotationIMAngle::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

double CAnnotationIMAngle::GetValue(CTarnImage&)
{
    if (m_points.size() < 4) {
        return 0.0;
    }
    const double a =
        AngleBetweenVectors(VectorBetween(m_points[1], m_points[0]), VectorBetween(m_points[3], m_points[2]));
    // Folding makes the result independent of which end of a segment was placed first: 120 degrees
    // becomes 60, and 90 stays 90.
    return a <= 90.0 ? a : 180.0 - a;
}

} // namespace mervok::tarn::annotation
