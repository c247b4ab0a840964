/*
 * Holds the geometry, input handling and drawing steps that several line tools have in common, as
 * free functions that keep no state of their own. The five-point functions build on one another:
 * the first midpoint feeds the group point, which together with the pair midpoint gives the
 * direction. Measurements return an empty optional when a line has no length, and callers must
 * test for that before printing a label. Image y grows downward throughout, which decides the
 * signs below.
 */
#include "annotation/chiro/ao/AOLineBodies.h"

#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// Needed for the arcsine in ElevationDegrees; the result of AngleBetweenVectors is already used as
// degrees.
constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;

} // namespace

// The checked at() throws std::out_of_range when points are missing, so callers test the count
// first. The same holds for the two functions below, which need three and five points.
POINT AxspFirstMidpoint(const std::vector<POINT>& points)
{
    return Midpoint(points.at(0), points.at(1));
}

// The third click weighs as much as the first two together: (0, 0), (10, 0) and (5, 20) give (5,
// 0) first and then (5, 10).
POINT AxspGroupPoint(const std::vector<POINT>& points)
{
    return Midpoint(AxspFirstMidpoint(points), points.at(2));
}

POINT AxspPairMidpoint(const std::vector<POINT>& points)
{
    return Midpoint(points.at(3), points.at(4));
}

double AxspOffsetValue(CTarnImage& image, const std::vector<POINT>& points)
{
    if (points.size() < 3) {
        return 0.0;
    }
    // Positive when the third click lies left of the midpoint. With x values 100, 120 and 104 the
    // offset is 110 - 104 = 6 pixels, or 1.2 mm at a spacing of 0.2.
    const double offset = double(AxspFirstMidpoint(points).x) - points[2].x;
    // Without a spacing the offset is counted in pixels, as every length is then.
    return offset * ReadToolSpacing(image).x;
}

CVector3 AxspDirection(const std::vector<POINT>& points)
{
    if (points.size() != kAxspPointCount) {
        return CVector3::Zero();
    }
    const POINT g = AxspGroupPoint(points);
    const POINT m = AxspPairMidpoint(points);
    CVector3 d(double(g.x) - m.x, double(g.y) - m.y, 0.0);
    d.Normalize();
    return d;
}

bool ToggleOnAnalysisKey(bool& flag, KeyCode key)
{
    if (key != kKeyAnalysis) {
        return false;
    }
    flag = !flag;
    return true;
}

bool PlaceCountedClicks(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint, std::size_t count)
{
    if (annotation.GetState() != CTarnAnnotation::kStateCreating) {
        // The qualified name bypasses virtual dispatch. A plain call would reach the tool's
        // override, which calls back into this function, and the two would recurse without end.
        return annotation.CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    return PlaceChainedClick(annotation, image, screenPoint, count, ExtraClick::GivesUp);
}

bool PlaceFiveClicks(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint)
{
    return PlaceCountedClicks(annotation, image, screenPoint, kAxspPointCount);
}

int LineBodyHitTest(const CTarnAnnotation& line, CTarnImage& image, POINT screenPoint)
{
    // A copy, because the conversion to screen coordinates overwrites the points in place.
    std::vector<POINT> screen = line.GetPoints();
    if (screen.size() < 2 || !image.ImageToScreenPoints(screen)) {
        return 0;
    }
    return DistanceToSegment(screenPoint, screen[0], screen[1]) < CTarnAnnotation::kHandleHitDistance ? kLineBodyHit
                                                                                                      : 0;
}

std::optional<POINT> MeetingWithReference(POINT a, POINT b, const CTarnAnnotation& reference)
{
    const std::vector<POINT>& ends = reference.GetPoints();
    const CVector3 meeting = IntersectLines(a, b, ends.at(0), ends.at(1));
    return PointOf(TruncToInt(meeting.x), TruncToInt(meeting.y));
}

// Ordering the ends by height makes the result independent of the order of a and b, except for a
// horizontal line, where a counts as the upper end. From (0, 0) to (10, 10) the angle to straight
// up is 135, so the lean is 45, and it turns negative because the lower end lies to the right.
std::optional<double> LeanFromVerticalDegrees(Point2D a, Point2D b)
{
    const Point2D upper = a.y <= b.y ? a : b;
    const Point2D lower = a.y <= b.y ? b : a;
    const std::optional<CVector3> down = DirectionOf({lower.x - upper.x, lower.y - upper.y, 0.0});
    if (!down) {
        return std::nullopt;
    }
    const double sign = down->x > 0.0 ? -1.0 : 1.0;
    return (180.0 - AngleBetweenVectors(*down, {0.0, -1.0, 0.0})) * sign;
}

std::optional<double> ElevationDegrees(POINT p0, POINT p1)
{
    const POINT left = p0.x <= p1.x ? p0 : p1;
    const POINT right = p0.x <= p1.x ? p1 : p0;
    // The y difference is negated so that rising on the image counts as positive: from (0, 100) to
    // (100, 0) gives 45. For a vertical line p0 counts as the left end, so the sign of the 90
    // degrees depends on the order of the points.
    const std::optional<CVector3> v = DirectionOf({double(right.x) - left.x, -(double(right.y) - left.y), 0.0});
    if (!v) {
        return std::nullopt;
    }
    return ClampedAsin(v->y) * kDegreesPerRadian;
}

void DrawDegreeLabel(graphics::Canvas& canvas, const DrawingStyle& style, double degrees, graphics::PointF at)
{
    DrawLabel(canvas, style, FormatText("%.02f\xC2\xB0", degrees), at);
}

void UseNextColorSet(graphics::Pen& pen, const CTarnAnnotation& annotation)
{
    const AnnotationDisplaySettings& settings = DisplaySettings();
    if (!settings.colorSets.empty()) {
        const std::size_t next = std::size_t(annotation.GetColorSet()) + 1;
        // With three sets, index 0 leads to 1 and index 2 wraps to 0; an index beyond the list
        // also falls back to the first set.
        const ColorPair& pair = settings.colorSets[next < settings.colorSets.size() ? next : 0];
        pen.SetColor(graphics::Color(annotation.UsesAlternateColor() ? pair.alternate : pair.normal));
    }
}

// The style is taken by value, so the dash and the colour set here do not carry over to what the
// caller draws next.
void DrawVerticalGuide(graphics::Canvas& canvas, DrawingStyle style, const CTarnAnnotation& annotation, POINT through,
                       double reach)
{
    style.pen.SetDashStyle(graphics::DashStyle::Dash);
    UseNextColorSet(style.pen, annotation);
    graphics::PointF start, end;
    SymmetricSegment({0.0, 1.0, 0.0}, through, reach, start, end);
    canvas.DrawLine(style.pen, start, end);
}

} // namespace mervok::tarn::annotation
