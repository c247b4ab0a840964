/*
 * Collects pairs of points by clicks, measures every later pair against the first and keeps label
 * points behind the line points in m_points. Escape trims an odd last point and ends creation. The
 * first tool then adds its labels at once and counts its line points, while the second leaves
 * separator and labels to its next Draw, so drawing there changes the stored points. Separators
 * are recognised in m_points but replaced before conversion, so the stored and converted lists
 * must keep matching indexes.
 */
#include "annotation/chiro/angles/BaselineAngles.h"

#include "annotation/chiro/angles/AngleLabels.h"
#include "annotation/chiro/angles/ModifiedAngles.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <limits>

namespace mervok::tarn::annotation {

namespace {

// Compared with distances between screen points, so the reach stays the same at any zoom.
constexpr double kLineHitDistance = 5.0;
// A new label point stands this many pixels below the middle of its line.
constexpr int kLabelBelowLine = 5;
// The perpendicular reaches 3 baseline lengths to one side of the crossing and 4 to the other.
constexpr double kPerpendicularReach = 3.0;
// While the tool is created the label stands this far left of and above the crossing.
constexpr double kCreatingLabelLeft = 21.0;
constexpr double kCreatingLabelUp = 8.0;
// As the largest index it also works as an open bound: the smaller of it and the list size is the
// list size.
constexpr std::size_t kNoSeparator = std::numeric_limits<std::size_t>::max();

bool IsSeparator(POINT p)
{
    // Only x decides; a point with this x counts as a separator whatever its y is.
    return p.x == kSeparatorCoordinate;
}

std::size_t FirstSeparator(const std::vector<POINT>& points)
{
    const auto found = std::find_if(points.begin(), points.end(), IsSeparator);
    return found == points.end() ? kNoSeparator : std::size_t(found - points.begin());
}

// The points with each separator put at the origin, so the image converts every point and the indexes stay:
// the separator's own coordinates overflow any conversion that scales or shifts them.
std::vector<POINT> ConvertiblePoints(const std::vector<POINT>& points)
{
    std::vector<POINT> convertible = points;
    std::replace_if(convertible.begin(), convertible.end(), IsSeparator, POINT{0, 0});
    return convertible;
}

void DrawHandlesBesideSeparators(graphics::Canvas& canvas, const DrawingStyle& style, const std::vector<POINT>& points,
                                 const std::vector<POINT>& screen)
{
    std::vector<POINT> shown;
    // The test needs the stored point, since the converted one looks like an ordinary point at the
    // origin.
    for (std::size_t i = 0; i < screen.size() && i < points.size(); ++i) {
        if (!IsSeparator(points[i])) {
            shown.push_back(screen[i]);
        }
    }
    DrawHandles(canvas, style, shown);
}

// Escape's first step for both tools: an unpaired last point is dropped.
void DropUnpairedPoint(std::vector<POINT>& points)
{
    if (points.size() % 2 != 0) {
        points.pop_back();
    }
}

// The angle in degrees between the two directions, 0 to 180; none when either has no length.
std::optional<double> AngleBetween(const CVector3& a, const CVector3& b)
{
    // Two clicks on the same pixel have no direction, so the callers draw the line without a
    // label.
    if (a.Length() == 0.0 || b.Length() == 0.0) {
        return std::nullopt;
    }
    return AngleBetweenVectors(a, b);
}

// The length of the lines between consecutive points that are not separators.
double LengthBesideSeparators(const std::vector<POINT>& points)
{
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Without this test each line beside a separator would add more than two billion pixels to
        // the length.
        if (!IsSeparator(points[i - 1]) && !IsSeparator(points[i])) {
            length += Distance(points[i - 1], points[i]);
        }
    }
    return length;
}

} // namespace

int CAnnotationChiroBaselineAngle::HitTest(CTarnImage& image, POINT screenPoint)
{
    // The base class is asked first, so a handle wins over a line that passes under it.
    if (const int code = CTarnAnnotation::HitTest(image, screenPoint); code != 0) {
        return code;
    }
    std::vector<POINT> s = ConvertiblePoints(m_points);
    if (!image.ImageToScreenPoints(s)) {
        return 0;
    }
    // While the count is unknown it is INT_MAX and the list size is the limit; once known, it
    // keeps label points from being hit as lines.
    const std::size_t lines = std::min(s.size(), std::size_t(std::max(m_nLinePoints, 0)));
    for (std::size_t i = 0; i + 1 < lines; i += 2) {
        if (DistanceToSegment(screenPoint, s[i], s[i + 1]) < kLineHitDistance) {
            return int(i) + 1;
        }
    }
    return 0;
}

bool CAnnotationChiroBaselineAngle::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return AppendPointOnClick(*this, image, screenPoint);
}

bool CAnnotationChiroBaselineAngle::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key != kKeyEscape || m_state != kStateCreating) {
        return false;
    }
    DropUnpairedPoint(m_points);
    const std::size_t n = m_points.size();
    // The baseline and one measured line need four points. Five clicks are trimmed to four and
    // pass; three are trimmed to two and end in the passive state.
    if (n < 4) {
        SetState(kStatePassive);
        return true;
    }
    m_nLinePoints = int(n);
    // The bound n was taken before the loop appends labels, so the new points are never paired as
    // lines. Four line points get one label at index 4.
    for (std::size_t i = 2; i + 1 < n; i += 2) {
        const POINT middle = Midpoint(m_points[i], m_points[i + 1]);
        m_points.push_back({middle.x, AddClamped(middle.y, kLabelBelowLine)});
    }
    SetState(kStateIdle);
    return true;
}

bool CAnnotationChiroBaselineAngle::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateDragging) {
        return false;
    }
    // A hit code is the index of the line's first point plus one: code 3 moves points 2 and 3
    // together. Other codes go to the base class.
    if (m_dragHitCode >= 1 && m_dragHitCode <= 99) {
        return DragPointStep(image, screenPoint, std::size_t(m_dragHitCode - 1), 2);
    }
    return CTarnAnnotation::OnMouseDrag(image, screenPoint);
}

void CAnnotationChiroBaselineAngle::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    // A tool stored with a separator between its line points and its label points.
    if (m_state != kStateCreating && m_nLinePoints == kLinePointsUnknown) {
        // The separator's index equals the number of line points before it. With four of them it
        // sits at index 4, and erasing it moves the first label there, where the label lookup
        // below expects it. This must happen before the points are converted, or the indexes would
        // differ.
        if (const std::size_t separator = FirstSeparator(m_points); separator != kNoSeparator) {
            m_nLinePoints = int(separator);
            m_points.erase(m_points.begin() + std::ptrdiff_t(separator));
        }
    }
    DrawInToolFrame(image, canvas, ConvertiblePoints(m_points), [&](const std::vector<POINT>& s) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandlesBesideSeparators(canvas, style, m_points, s);
        const std::size_t n = s.size();
        // Two points alone show only their handles; the baseline appears with the third point.
        if (n < 3) {
            return;
        }
        const CVector3 baseline = VectorBetween(m_points[0], m_points[1]);
        canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(s[1]));
        const bool known = m_nLinePoints != kLinePointsUnknown;
        const std::size_t linePoints = std::size_t(std::max(m_nLinePoints, 0));
        for (std::size_t i = 2; i + 1 < n && i + 1 < linePoints; i += 2) {
            canvas.DrawLine(style.pen, ToPointF(s[i]), ToPointF(s[i + 1]));
            // With six line points the pairs at 2 and 4 have their labels at 6 and 7.
            const std::size_t label = linePoints + (i - 2) / 2;
            if (!known || label >= n || IsSeparator(m_points[label])) {
                continue;
            }
            // The order of clicks matters: against a baseline from (0, 0) to (100, 0), a line from
            // (0, 50) to (100, 60) reads 5.7 degrees, and the same line clicked from its other end
            // 174.3.
            if (const std::optional<double> degrees =
                    AngleBetween(baseline, VectorBetween(m_points[i], m_points[i + 1]))) {
                DrawLabel(canvas, style, DegreesText1(*degrees), ToPointF(s[label]));
            }
        }
    });
}

void CAnnotationChiroBaselineAngle::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    // Leaves the region empty whatever it held, so the tool reports no area of its own.
    region.MakeEmpty();
}

int CAnnotationChiroBaselineAngle::FromXML(xmlcc::ElementPtr element)
{
    const int read = ToolFromXml(*this, element, [](const xmlcc::Element&) {});
    if (read == 1) {
        const int t = int(m_points.size());
        // After the baseline's two points each measured line accounts for three, its ends and its
        // label. Five points read give 5 - 1 = 4 line points, eight give 8 - 2 = 6.
        m_nLinePoints = t - (t - 2) / 3;
    }
    return read;
}

double CAnnotationChiroBaselineAngle::LineLength() const
{
    return LengthBesideSeparators(m_points);
}

bool CAnnotationChiroBaselineAngleO::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    return AppendPointOnClick(*this, image, screenPoint);
}

bool CAnnotationChiroBaselineAngleO::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    if (key != kKeyEscape || m_state != kStateCreating) {
        return false;
    }
    DropUnpairedPoint(m_points);
    // No labels are added here; leaving the creating state is what lets the next Draw add them.
    SetState(m_points.size() >= 4 ? kStateIdle : kStatePassive);
    return true;
}

void CAnnotationChiroBaselineAngleO::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    // Counted before a separator is added: one point plus its separator would otherwise pass for a
    // baseline.
    const std::size_t counted = m_points.size();
    std::size_t separator = kNoSeparator;
    // Clicks append at the end of the list, so a separator added during creation would land among
    // the line points.
    if (m_state != kStateCreating) {
        separator = FirstSeparator(m_points);
        if (separator == kNoSeparator) {
            separator = m_points.size();
            m_points.push_back({kSeparatorCoordinate, kSeparatorCoordinate});
        }
    }
    const std::vector<POINT> convertible = ConvertiblePoints(m_points);
    DrawInToolFrame(image, canvas, convertible, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        DrawHandlesBesideSeparators(canvas, style, m_points, screen);
        // Crossing and angle are worked out in source coordinates, and the crossing is then
        // converted to image and screen coordinates.
        std::vector<POINT> q = convertible;
        if (counted < 2 || !image.ImageToSourcePoints(q)) {
            return;
        }
        std::vector<POINT> s = screen;
        const CVector3 baseline = VectorBetween(q[1], q[0]);
        // The baseline turned by a right angle at the same length: (100, 0) becomes (0, -100).
        const CVector3 normal{baseline.y, -baseline.x, 0.0};
        canvas.DrawLine(style.pen, ToPointF(s[0]), ToPointF(s[1]));
        graphics::Pen perpendicularPen = style.pen;
        perpendicularPen.SetDashStyle(graphics::DashStyle::DashDot);
        const std::size_t lineEnd = std::min(q.size(), separator);
        for (std::size_t i = 2; i + 1 < lineEnd && !IsSeparator(m_points[i]); i += 2) {
            canvas.DrawLine(style.pen, ToPointF(s[i + 1]), ToPointF(s[i]));
            const CVector3 line = VectorBetween(q[i + 1], q[i]);
            const CVector3 crossing = IntersectRays(q[0], baseline, q[i + 1], line);
            std::optional<POINT> crossingImage = RoundPoint({crossing.x, crossing.y});
            // The conversion works in place, so from here the point is in image coordinates, as
            // m_points needs. If either step fails, the line stays drawn but gets no perpendicular
            // or label.
            if (!crossingImage || !image.SourceToImage(*crossingImage)) {
                continue;
            }
            POINT crossingScreen = *crossingImage;
            if (!image.ImageToScreen(crossingScreen)) {
                continue;
            }
            graphics::PointF start, end;
            ExtendAlongVector(normal, crossingScreen, kPerpendicularReach, start, end);
            canvas.DrawLine(perpendicularPen, start, end);

            graphics::PointF labelAt{crossingScreen.x - kCreatingLabelLeft, crossingScreen.y - kCreatingLabelUp};
            if (separator != kNoSeparator) {
                // With four line points the separator is at index 4 and the first label at 5; the
                // pair at index 4 of a longer tool gets the second place after its separator.
                const std::size_t label = separator + (i + 1) / 2;
                if (label >= m_points.size()) {
                    // The crossing is stored in both lists, so that the label's index is good for
                    // the screen points too. Later drawings find the stored point and leave it
                    // where it is.
                    m_points.push_back(*crossingImage);
                    s.push_back(crossingScreen);
                }
                labelAt = ToPointF(s[std::min(label, s.size() - 1)]);
            }
            // A line at right angles to the baseline reads 0 or 180 degrees, depending on which
            // end was clicked first.
            if (const std::optional<double> degrees = AngleBetween(normal, line)) {
                DrawLabel(canvas, style, DegreesText1(*degrees), labelAt);
            }
        }
    });
}

void CAnnotationChiroBaselineAngleO::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

double CAnnotationChiroBaselineAngleO::LineLength() const
{
    return LengthBesideSeparators(m_points);
}

} // namespace mervok::tarn::annotation
