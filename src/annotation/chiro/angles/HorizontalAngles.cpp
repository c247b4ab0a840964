/*
 * Draws a long line for a pair of landmarks and prints how far that line tilts from the
 * horizontal. Both Draw methods work inside DrawInToolFrame, whose lambda receives the points as
 * screen points s, and both hand the line and the number to the same two helpers. The first tool
 * takes its angle from the stored m_points and the second from s, so the two are not
 * interchangeable. With fewer than two points only the handles are drawn.
 */
#include "annotation/chiro/angles/HorizontalAngles.h"

#include "annotation/chiro/angles/AngleLabels.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// The drawn lines reach this many unit steps beyond their point: across any image.
constexpr double kAcrossImage = 10000.0;
// The angle stands this many screen pixels below its landmark.
constexpr double kLabelDrop = 10.0;

void DrawLineAlong(graphics::Canvas& canvas, const DrawingStyle& style, const CVector3& along, POINT through)
{
    graphics::PointF start, end;
    ExtendAlongVector(along, through, kAcrossImage, start, end);
    canvas.DrawLine(style.pen, start, end);
}

// The sine is the y component of a unit vector. Dropping the sign of the angle makes the order of
// the landmarks irrelevant: (0.6, 0.8) and (-0.6, -0.8) both give 53.13 degrees.
void DrawAngleBelow(graphics::Canvas& canvas, const DrawingStyle& style, double sine, POINT landmark)
{
    DrawLabel(canvas, style, DegreesText2(std::fabs(ClampedAsin(sine)) * kDegreesPerRadian),
              {double(landmark.x), landmark.y + kLabelDrop});
}

} // namespace

void CAnnotationChiroHorizontalAngle::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        if (s.size() < 2) {
            return;
        }
        DrawLineAlong(canvas, style, UnitDirection(s[0], s[1]), s[1]);
        if (const std::optional<CVector3> u = DirectionOf(VectorBetween(m_points[0], m_points[1]))) {
            DrawAngleBelow(canvas, style, u->y, s[1]);
        }
    });
}

void CAnnotationChiroHorizontalAngle::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

void CAnnotationChiroHorizontalOrthogonalAngle::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandles(canvas, style, s);
        if (s.size() < 2) {
            return;
        }
        const std::optional<CVector3> along = DirectionOf(VectorBetween(s[0], s[1]));
        // A quarter turn of the direction: (0.6, 0.8) becomes (0.8, -0.6), which is labelled 36.87
        // degrees. Landmarks in the same place leave a zero vector, and the check on along below
        // then skips the label.
        const CVector3 normal = along ? CVector3{along->y, -along->x, 0.0} : CVector3{};
        DrawLineAlong(canvas, style, normal, s[0]);
        canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(s[1]));
        if (along) {
            DrawAngleBelow(canvas, style, normal.y, s[0]);
        }
    });
}

void CAnnotationChiroHorizontalOrthogonalAngle::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

} // namespace mervok::tarn::annotation
