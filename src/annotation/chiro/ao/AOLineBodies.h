// The bodies the AO lines share with the NUCCA, EPIC and ORTHO tools that measure the same landmarks: the
// axis offset and direction of the five-point spinous tool, its five clicks and its analysis key, the hit test
// of the lines that cannot be grabbed by a handle, where a line meets its reference line, the signed lean and
// elevation the labels print, and the dashed vertical guide drawn in the next colour set.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/geometry/Point.h"
#include "annotation/geometry/Shapes2D.h"
#include "annotation/geometry/Vector3.h"
#include "graphics/Canvas.h"

#include <optional>
#include <vector>

namespace mervok::tarn::annotation {

// The analysis key of the templates and of the tools that show or hide a guide with it.
inline constexpr KeyCode kKeyAnalysis = 191;
// The hit code of a line's body.
inline constexpr int kLineBodyHit = 1;
// The clicks of the five-point spinous tool: three on the first group, two on the second pair.
inline constexpr std::size_t kAxspPointCount = 5;

// The derived points of the five-point spinous tool, in image pixels (halves truncated toward zero): M01 the
// midpoint of the first two clicks, G the midpoint of M01 and the third click, M34 that of the last pair.
POINT AxspFirstMidpoint(const std::vector<POINT>& points);
POINT AxspGroupPoint(const std::vector<POINT>& points);
POINT AxspPairMidpoint(const std::vector<POINT>& points);

// The horizontal offset of the third click from the midpoint of the first two, in millimetres (pixels
// without a spacing); 0 with fewer than three points.
double AxspOffsetValue(CTarnImage& image, const std::vector<POINT>& points);
// The unit vector from M34 to G with exactly five points (unchanged when of no length); the zero vector with
// any other count.
CVector3 AxspDirection(const std::vector<POINT>& points);
// Key 191 toggles the flag (true); every other key is not handled (false).
bool ToggleOnAnalysisKey(bool& flag, KeyCode key);
// A click of a figure of count clicked points: outside creation the base click; while being created the
// chained clicks of count points, the last following the pointer; a figure holding more points, or a click
// that throws, abandons it.
bool PlaceCountedClicks(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint, std::size_t count);
// The clicks of the five-point spinous figure.
bool PlaceFiveClicks(CTarnAnnotation& annotation, CTarnImage& image, POINT screenPoint);

// 1 when the pointer lies within 5 screen pixels of the screen segment from point 0 to point 1, else 0 (no
// handles, and none while being created).
int LineBodyHitTest(const CTarnAnnotation& line, CTarnImage& image, POINT screenPoint);

// Where the line through a and b meets the line through the reference's points 0 and 1, in image pixels,
// each coordinate truncated; nothing when the meeting is not finite. A reference with fewer than two points
// throws std::out_of_range, which stops the figure where it is.
std::optional<POINT> MeetingWithReference(POINT a, POINT b, const CTarnAnnotation& reference);

// Degrees the line from a to b leans from the vertical: 0 for a vertical line, negative when its lower end
// lies right of its upper end (y down), positive when left; none for a line of no length, which has no
// direction to lean.
std::optional<double> LeanFromVerticalDegrees(Point2D a, Point2D b);
// Degrees the line rises from its left end to its right end (y down, so a right end higher on the image is
// positive); none for a line of no length.
std::optional<double> ElevationDegrees(POINT p0, POINT p1);
// The label "%.02f°" of the degrees, shadowed, its top-left at the point.
void DrawDegreeLabel(graphics::Canvas& canvas, const DrawingStyle& style, double degrees, graphics::PointF at);
// The pen takes the colour of the colour set after the annotation's (the first after the last), its
// alternate colour when the annotation uses that, when the display settings have colour sets; otherwise it
// keeps its colour.
void UseNextColorSet(graphics::Pen& pen, const CTarnAnnotation& annotation);
// The dashed vertical line reach screen pixels above and below the point (by default past any screen), in the
// next colour set's colour.
void DrawVerticalGuide(graphics::Canvas& canvas, DrawingStyle style, const CTarnAnnotation& annotation, POINT through,
                       double reach = 2000.0);

} // namespace mervok::tarn::annotation
