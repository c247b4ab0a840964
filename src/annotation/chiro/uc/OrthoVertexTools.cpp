/*
 * Measures how far an axis leans from the perpendicular to a reference line and labels the result
 * A or P, with the help of values from the ORTHO report among the image's annotations. A shot is
 * either clicked point by point or made by the second tool, which searches a box for edges, fits a
 * line to each side and takes the axis from the two. That axis is refitted while drawing and kept
 * in members, and the slash key turns it into a linked four-point automatic shot. The shot's value
 * and side are likewise set while it is drawn, not by the clicks.
 */
#include "annotation/chiro/uc/OrthoVertexTools.h"

#include "annotation/chiro/common/ChiroLineDirections.h"
#include "annotation/chiro/common/ReportBox.h"
#include "annotation/chiro/uc/AnnotationChiroORTHOOUT.h"
#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/Angle.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace mervok::tarn::annotation {

namespace {

constexpr KeyCode kKeyPlus = 187;
constexpr KeyCode kKeyMinus = 189;
constexpr KeyCode kKeyLeftBracket = 219;
constexpr KeyCode kKeyRightBracket = 221;
constexpr KeyCode kKeySlash = 191;
constexpr float kSearchStep = 0.025f;
constexpr double kPi = 3.141592653589793;

const char* const kNoReport = "No Analyzed Nasium Shot !!!\n";
const char* const kTooManyReports = "Too Many Analyzed Nasium Shots !!!\n";

// Where two lines cross, truncated to whole pixels.
POINT CrossingPoint(POINT a1, POINT a2, POINT b1, POINT b2)
{
    const CVector3 x = IntersectLines(a1, a2, b1, b2);
    return PointOf(TruncToInt(x.x), TruncToInt(x.y)).value_or(a1);
}

POINT OnScreen(CTarnImage& image, POINT imagePoint)
{
    image.ImageToScreen(imagePoint);
    return imagePoint;
}

// Keeps the reference line's first end on the left, except while its ends are being placed or dragged.
void KeepReferenceLeftToRight(std::vector<POINT>& points, std::vector<POINT>& screen, std::size_t first, int state)
{
    // Both lists are swapped together so that an index still names the same point in each. Draw
    // relies on the order: the first end carries the left letter, and the direction from first to
    // second end is the rightward one that the SP offset and the angle are taken along.
    if (points[first + 1].x < points[first].x && state != CTarnAnnotation::kStateDragging &&
        state != CTarnAnnotation::kStateCreating) {
        std::swap(points[first], points[first + 1]);
        std::swap(screen[first], screen[first + 1]);
    }
}

// A parameter of the edge search stepped within its limits by float additions.
bool StepWithin(float& value, float step)
{
    // The step size is also the lower limit, so a stepped value never reaches zero: 0.05 goes down
    // to 0.025 and stays there. The result is true even at a limit, so the key still counts as
    // handled.
    value = std::clamp(value + step, kSearchStep, 1.0f);
    return true;
}

} // namespace

CAnnotationChiroORTHOVERTEX::CAnnotationChiroORTHOVERTEX()
    : CTarnAnnotation(kTypeName),
      m_flip(DisplaySettings().vertexReportFlip)
{
    m_aliasType = kTypeName;
}

bool CAnnotationChiroORTHOVERTEX::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    // Clicks build the manual form: four points whose centroid starts the axis, then the two ends
    // of the reference line. The automatic form gets its four points from MakeShot and starts
    // idle, so it is not created here.
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    return PlaceChainedClick(*this, image, screenPoint, kManualPoints);
}

bool CAnnotationChiroORTHOVERTEX::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    return ToggleFlipOnKey(m_flip, key);
}

bool CAnnotationChiroORTHOVERTEX::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

CVector3 CAnnotationChiroORTHOVERTEX::GetDirection() const
{
    return RightwardLineDirection(m_points).value_or(kZeroVector3);
}

// An empty result means that the cached C, AT and AT side are all valid, and Draw measures only
// then; any other text is the note drawn in place of the measurement. The class of the first image
// read becomes the owner class.
std::string CAnnotationChiroORTHOVERTEX::ReadReport(CTarnImage& image)
{
    // The report is taken from the images of one kind only, so a shot shown on another kind of image
    // keeps the report it measured against.
    const std::string imageClass = typeid(image).name();
    if (m_reportOwnerClass.empty() || m_reportOwnerClass == imageClass) {
        const std::vector<AnnotationPtr> reports = image.FindAnnotations(CAnnotationChiroORTHOOUT::kTypeName);
        if (reports.size() == 1) {
            const auto* report = dynamic_cast<const CAnnotationChiroORTHOOUT*>(reports.front().get());
            if (report) {
                m_reportC = report->GetC();
                m_reportAT = report->GetAT();
                m_reportATSide = report->GetATSide();
            }
            m_reportFound = true;
            m_tooManyReports = false;
        } else {
            m_reportC = {};
            m_reportAT = {};
            m_reportATSide = {};
            m_tooManyReports = reports.size() > 1;
            if (reports.empty()) {
                m_reportFound = false;
            }
        }
        m_reportOwnerClass = imageClass;
    }
    if (m_tooManyReports) {
        return kTooManyReports;
    }
    if (!m_reportFound) {
        return kNoReport;
    }
    if (!m_reportAT.valid || !m_reportATSide.valid) {
        return "Could not find AT !!!\n";
    }
    if (!m_reportC.valid) {
        return "Could not find C !!!\n";
    }
    return {};
}

void CAnnotationChiroORTHOVERTEX::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& converted) {
        std::vector<POINT> screen = converted;
        const std::size_t n = screen.size();
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        const double w = style.penWidth;
        DrawHandles(canvas, style, screen);
        const char* first = m_flip ? "L" : "R";
        const char* second = m_flip ? "R" : "L";

        POINT centre{};
        // The centre appears as soon as four points exist, before the shot is complete. It is kept
        // in image pixels and converted only for the mark, because the angle below needs it
        // unconverted.
        if (!m_automatic && n > 3) {
            centre = Centroid({m_points.begin(), m_points.begin() + 4});
            DrawCrossMark(canvas, style.pen, ToPointF(OnScreen(image, centre)), 2.0 * w);
        }
        // Only a complete shot goes further. The count depends on the form, because points 2 and 3
        // are the reference line in the automatic form but belong to the centroid in the manual
        // one.
        if (n != kManualPoints && !(n == kAutomaticPoints && m_automatic)) {
            return;
        }
        const graphics::Font noteFont(style.font.GetFamily(), style.font.GetSize() / 2.0, style.font.GetStyle(),
                                      style.font.GetUnit());

        // The reference point on the line (manual: its middle; automatic: where the axis crosses it).
        POINT reference{};
        POINT referenceOnScreen{};
        int letterY = 0;
        POINT noteAnchor{};
        if (!m_automatic) {
            KeepReferenceLeftToRight(m_points, screen, 4, m_state);
            reference = {int(std::trunc((m_points[4].x + double(m_points[5].x)) * 0.5 + 0.5)),
                         int(std::trunc((m_points[4].y + double(m_points[5].y)) * 0.5 + 0.5))};
            referenceOnScreen = OnScreen(image, reference);
            DrawCrossMark(canvas, style.pen, ToPointF(referenceOnScreen), 2.0 * w);
            letterY = screen[4].y;
            noteAnchor = screen[5];
        } else {
            KeepReferenceLeftToRight(m_points, screen, 2, m_state);
            // The crossing is found twice: on screen for drawing and in image pixels for the
            // angle, so that screen rounding does not enter the measurement.
            referenceOnScreen = CrossingPoint(screen[0], screen[1], screen[2], screen[3]);
            const CVector3 x = IntersectLines(m_points[0], m_points[1], m_points[2], m_points[3]);
            reference = PointOf(TruncToInt(x.x + 0.5), TruncToInt(x.y + 0.5)).value_or(m_points[0]);
            letterY = screen[2].y;
            noteAnchor = screen[3];
        }
        const std::size_t ref = m_automatic ? 2 : 4;
        DrawLabel(canvas, style, first, {0.0, double(letterY)});
        DrawExtendedLine(canvas, style.pen, screen[ref], screen[ref + 1], 20.0);

        std::string note = ReadReport(image);
        POINT axisEnd = referenceOnScreen;
        if (!note.empty()) {
            const double size = noteFont.GetSize();
            DrawRotatedText(canvas, noteFont, style.brush, note, 0.0, int(noteAnchor.x + size),
                            int(noteAnchor.y + size));
        } else {
            // The reference line runs left to right, so a minus sign moves the SP point towards
            // the left end. Unflipped, the first letter is R and an AT side of R goes left; after
            // a flip R is the second letter and goes right.
            const double sgn = m_reportATSide.text == first ? -1.0 : 1.0;
            CVector3 v1, v2;
            bool measured = true;
            POINT labelAt = referenceOnScreen;
            if (!m_automatic) {
                const double sx = ReadToolSpacing(image).x;
                // An arc length: half of C times 25.4 is the radius, AT is turned from degrees
                // into radians, and the spacing turns the result into pixels. With C 4, AT 2 and
                // 0.1 mm per pixel this is 50.8 times 0.0349, or 1.77 mm, about 17.7 pixels.
                const double k = std::fabs(m_reportC.value * 0.5 * 25.4 * m_reportAT.value * kPi / 180.0) / sx;
                const CVector3 d = VectorBetween(m_points[4], m_points[5]).Normalized();
                // Coincident reference ends give the line no direction to place the SP point along.
                measured = d.Length() > 0.0;
                if (measured) {
                    const std::optional<POINT> s =
                        PointOf(TruncToInt(reference.x + sgn * k * d.x), TruncToInt(reference.y + sgn * k * d.y));
                    measured = s.has_value();
                    if (measured) {
                        labelAt = OnScreen(image, *s);
                        DrawCrossMark(canvas, style.pen, ToPointF(labelAt), 2.0 * w);
                        axisEnd = labelAt;
                        // The sign is left out on purpose of the comparison below: v1 points right
                        // on either side, so that an angle above 90 degrees means the axis leans
                        // towards the first letter.
                        v1 = d.ScaleXY(k);
                        v2 = VectorBetween(*s, centre);
                    }
                }
            } else {
                // The axis is already fitted in this form, so C and the size of AT play no part in
                // the angle; only the AT side is used, for the letters.
                v1 = VectorBetween(reference, m_points[0]);
                v2 = VectorBetween(m_points[2], m_points[3]);
            }
            // An AT of 0 leaves the SP point no offset to point along, and points in one place give no line:
            // without both directions there is no angle, never a confident 90 degrees.
            const std::optional<CVector3> u1 = measured ? DirectionOf(v1) : std::nullopt;
            const std::optional<CVector3> u2 = measured ? DirectionOf(v2) : std::nullopt;
            if (!u1 || !u2) {
                m_value = {};
                m_side = {};
            } else {
                // The second angle is taken to the opposite direction, so the two add up to 180
                // and the larger one tells the side. With t1 at 95 and t2 at 85 the value is 5 and
                // the first letter is chosen; if that is also the AT side the result is A,
                // otherwise P. At exactly 90 the value is 0 and the second letter is taken.
                const double t1 = u2->AngleTo(*u1) * 180.0 / kPi;
                const double t2 = u2->AngleTo(u1->Reversed()) * 180.0 / kPi;
                m_value = {std::fabs(t1 - 90.0), true};
                const char* letter = t1 > t2 ? first : second;
                m_side = {m_reportATSide.text == letter ? "A" : "P", true};
                const std::string label =
                    FormatText("(%s)%s%.2f\xC2\xB0", m_reportATSide.text.c_str(), m_side.text.c_str(), m_value.value);
                const double h = canvas.MeasureString(label, style.font).height;
                const double gap = h + h / 10.0;
                const double y = m_side.text == "A" ? labelAt.y - 2.0 * gap : labelAt.y + gap;
                DrawLabel(canvas, style, label, {0.0, std::trunc(y)});
            }
        }
        const POINT axisStart = m_automatic ? screen[0] : OnScreen(image, centre);
        DrawExtendedLine(canvas, style.pen, axisStart, axisEnd, 20.0);
    });
}

void CAnnotationChiroORTHOVERTEX::AddUpdateRegion(CTarnImage&, graphics::Region&) {}

int CAnnotationChiroORTHOVERTEX::ToXML(xmlcc::ElementPtr& element)
{
    return ToolToXml(*this, element, [&](const xmlcc::ElementPtr& e) {
        AddFlipXml(e, m_flip);
        // The form has to be stored with the points: read back as manual, a four-point shot would
        // stop at Draw's point count check and not be measured.
        AddXmlValueChild(e, "alt", FormatText("%d", m_automatic ? 1 : 0));
    });
}

int CAnnotationChiroORTHOVERTEX::FromXML(xmlcc::ElementPtr element)
{
    return ToolFromXml(*this, element, [&](const xmlcc::Element& e) {
        ReadFlipXml(e, m_flip);
        if (const std::optional<std::string> alt = XmlValueChild(e, "alt")) {
            m_automatic = ParseInt(*alt) == 1;
        }
    });
}

int CAnnotationChiroORTHOVERTEX_ALT::HitTest(CTarnImage& image, POINT screenPoint)
{
    // Base codes up to 101, among them 100 and 101 for the box's own corner points, are passed on.
    // Higher ones are dropped, because from 102 on the numbers stand for box handles in
    // OnMouseDrag.
    const int base = CTarnAnnotation::HitTest(image, screenPoint);
    if (base >= 1 && base <= 101) {
        return base;
    }
    POINT pointer = screenPoint;
    POINT origin{0, 0};
    POINT reach{5, 0};
    std::vector<POINT> screen = m_points;
    if (m_points.size() < 2 || !image.ScreenToImage(pointer) || !image.ScreenToImage(origin) ||
        !image.ScreenToImage(reach) || !image.ImageToScreenPoints(screen)) {
        return 0;
    }
    // Five screen pixels expressed in image pixels, so the catch radius follows the zoom: it is 10
    // when one screen pixel covers two image pixels.
    const double r = Distance(origin, reach);
    const POINT p0 = m_points[0], p1 = m_points[1];
    const int midX = (p0.x + p1.x) >> 1, midY = (p0.y + p1.y) >> 1;
    // The order sets the hit codes counted up from kHitTopMiddle and must match OnMouseDrag: six
    // box handles clockwise from the top middle, then the reference ends. The other two corners
    // are points 0 and 1, covered by the base codes. Handles lie on the box edges, so they are
    // tested first; otherwise the edge test would turn them into a move of the whole box.
    std::vector<POINT> handles{{midX, p0.y}, {p1.x, p0.y}, {p1.x, midY}, {midX, p1.y}, {p0.x, p1.y}, {p0.x, midY}};
    for (std::size_t i = 2; i < std::min<std::size_t>(m_points.size(), 4); ++i) {
        handles.push_back(m_points[i]);
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (Distance(handles[i], pointer) < r) {
            return kHitTopMiddle + int(i);
        }
    }
    const POINT corners[] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
    for (std::size_t i = 0; i < 4; ++i) {
        if (DistanceToSegment(pointer, corners[i], corners[(i + 1) % 4]) < r) {
            return 1;
        }
    }
    return 0;
}

bool CAnnotationChiroORTHOVERTEX_ALT::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    // The box's corners come from one click and its drag: a lone point is never a step of the creation.
    if (m_points.size() == 1) {
        return true;
    }
    return PlaceChainedClick(*this, image, screenPoint, 4);
}

bool CAnnotationChiroORTHOVERTEX_ALT::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    // The stepped values take effect at the next draw, when FitAxis passes them to the edge
    // search.
    switch (key) {
    case kKeyPlus:
        return StepWithin(m_threshold, kSearchStep);
    case kKeyMinus:
        return StepWithin(m_threshold, -kSearchStep);
    case kKeyRightBracket:
        return StepWithin(m_resolution, kSearchStep);
    case kKeyLeftBracket:
        return StepWithin(m_resolution, -kSearchStep);
    case kKeySlash:
        // Without a fitted axis, or without the reference line, the shot would measure nothing real.
        if (m_axisDirection.Length() == 0.0 || m_points.size() < 4) {
            return false;
        }
        MakeShot();
        return true;
    default:
        return false;
    }
}

// Needs a fitted axis and four points, which OnKeyDown checks first. The points are added in the
// automatic layout that the shot's Draw expects: axis ends 0 and 1, reference ends 2 and 3. If an
// axis end does not fit into a point, no shot is made and the state stays.
void CAnnotationChiroORTHOVERTEX_ALT::MakeShot()
{
    graphics::PointF start, end;
    SymmetricSegment(m_axisDirection, m_axisPoint, 1000.0, start, end);
    const std::optional<POINT> a = PointOf(TruncToInt(start.x), TruncToInt(start.y));
    const std::optional<POINT> b = PointOf(TruncToInt(end.x), TruncToInt(end.y));
    if (!a || !b) {
        return;
    }
    auto shot = std::make_shared<CAnnotationChiroORTHOVERTEX>();
    shot->SetAutomatic(true);
    shot->AddPoint(*a);
    shot->AddPoint(*b);
    shot->AddPoint(m_points[2]);
    shot->AddPoint(m_points[3]);
    shot->SetState(kStateIdle);
    m_linked = shot;
    m_state = kStateShotMade;
}

bool CAnnotationChiroORTHOVERTEX_ALT::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    return FollowPointerWhileCreating(*this, image, screenPoint) || CTarnAnnotation::OnMouseMove(image, screenPoint);
}

bool CAnnotationChiroORTHOVERTEX_ALT::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    POINT p = screenPoint;
    if (m_state != kStateDragging || !image.ScreenToImage(p)) {
        return false;
    }
    const int code = m_dragHitCode;
    if (code == 1) {
        // Offset shifts the reference points too, so they are put back and only the search box
        // moves. The shift is counted from the last pointer position, which must therefore advance
        // with each move: from (10, 10) to (13, 8) it is 3 and -2.
        const std::vector<POINT> before = m_points;
        Offset(p.x - m_lastDragPoint.x, p.y - m_lastDragPoint.y);
        m_lastDragPoint = p;
        if (m_points.size() == 4) {
            m_points[2] = before[2];
            m_points[3] = before[3];
        }
        return true;
    }
    if (code == 100 || code == 101 || code == kHitReferenceStart || code == kHitReferenceEnd) {
        // Codes 100 and 101 give points 0 and 1, and kHitReferenceStart gives point 2.
        SetPoint(std::size_t(code < kHitReferenceStart ? code - 100 : code - kHitReferenceStart + 2), p);
        return true;
    }
    if (code < kHitTopMiddle || code > kHitLeftMiddle || m_points.size() < 2) {
        return false;
    }
    POINT& p0 = m_points[0];
    POINT& p1 = m_points[1];
    // Which edges each box handle moves: top (point 0's y), right (point 1's x), bottom, left.
    const bool top = code == 102 || code == 103;
    // A corner handle moves two edges: 103 sets point 0's y and point 1's x. Nothing stops an edge
    // from being dragged past the opposite one, so code that needs the box's left or top must take
    // the minimum of both points, as FitAxis and Draw do.
    const bool right = code == 103 || code == 104;
    const bool bottom = code == 105 || code == 106;
    const bool left = code == 106 || code == 107;
    if (top) {
        p0.y = p.y;
    }
    if (right) {
        p1.x = p.x;
    }
    if (bottom) {
        p1.y = p.y;
    }
    if (left) {
        p0.x = p.x;
    }
    return true;
}

bool CAnnotationChiroORTHOVERTEX_ALT::FitAxis(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style,
                                              int& autoPoints, POINT& labelCorner)
{
    POINT a = m_points[0], b = m_points[1];
    if (!image.ImageToSource(a) || !image.ImageToSource(b)) {
        return false;
    }
    EdgeProfileRequest request;
    request.left = std::min(a.x, b.x);
    request.top = std::min(a.y, b.y);
    request.right = std::max(a.x, b.x);
    request.bottom = std::max(a.y, b.y);
    request.resolution = m_resolution;
    request.threshold = m_threshold;
    labelCorner = {request.left, request.bottom};
    std::vector<POINT> lefts, rights;
    for (const EdgeRow& row : SearchEdgeRows(image, request, m_resolution)) {
        // A negative column means that the row has no such edge. Only rows with both edges count,
        // so the two fits rest on the same rows.
        if (row.left < 0 || row.right < 0) {
            continue;
        }
        POINT l{row.left, row.y}, r{row.right, row.y};
        if (!image.SourceToImage(l) || !image.SourceToImage(r)) {
            continue;
        }
        lefts.push_back(l);
        rights.push_back(r);
        autoPoints += 2;
        DrawHandles(canvas, style, {OnScreen(image, l), OnScreen(image, r)});
    }
    // No row with both edges leaves nothing to fit: the axis found before stays.
    if (lefts.empty()) {
        return false;
    }
    POINT s1, e1, s2, e2;
    FitLine(lefts, s1, e1, true);
    FitLine(rights, s2, e2, true);
    // Adding the two edge directions gives one that lies between them: (0, 100) and (10, 100) make
    // (10, 200). The centroid of the four ends places the axis between the edges. Both are in
    // image pixels, as MakeShot needs them.
    m_axisDirection = VectorBetween(s1, e1).Add(VectorBetween(s2, e2));
    m_axisPoint = Centroid({s1, e1, s2, e2});
    canvas.DrawLine(style.pen, ToPointF(OnScreen(image, s1)), ToPointF(OnScreen(image, e1)));
    canvas.DrawLine(style.pen, ToPointF(OnScreen(image, s2)), ToPointF(OnScreen(image, e2)));
    // Directions that cancel out leave a zero vector, which is kept as it is and makes the slash
    // key refuse to build a shot.
    if (m_axisDirection.Length() != 0.0) {
        m_axisDirection.Normalize();
    }
    return true;
}

void CAnnotationChiroORTHOVERTEX_ALT::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>& screen) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        if (screen.size() < 2) {
            DrawHandles(canvas, style, screen);
            return;
        }
        const POINT s0 = screen[0], s1 = screen[1];
        if (m_state != kStateIdle && m_state != kStateCreating) {
            const int midX = (s0.x + s1.x) >> 1, midY = (s0.y + s1.y) >> 1;
            DrawHandles(canvas, style,
                        {s0, {midX, s0.y}, {s1.x, s0.y}, {s1.x, midY}, s1, {midX, s1.y}, {s0.x, s1.y}, {s0.x, midY}});
        }
        DrawHandles(canvas, style, {screen.begin() + 2, screen.end()});
        canvas.DrawRectangle(style.pen, graphics::RectF(std::min(s0.x, s1.x), std::min(s0.y, s1.y),
                                                        std::abs(double(s1.x) - s0.x), std::abs(double(s1.y) - s0.y)));

        int autoPoints = 0;
        POINT labelCorner{};
        if (!FitAxis(image, canvas, style, autoPoints, labelCorner)) {
            return;
        }
        graphics::PointF start, end;
        SymmetricSegment(m_axisDirection, m_axisPoint, 1000.0, start, end);
        const std::optional<POINT> a = PointOf(TruncToInt(start.x), TruncToInt(start.y));
        const std::optional<POINT> b = PointOf(TruncToInt(end.x), TruncToInt(end.y));
        if (a && b) {
            const POINT sa = OnScreen(image, *a), sb = OnScreen(image, *b);
            if (screen.size() < 4) {
                canvas.DrawLine(style.pen, ToPointF(sa), ToPointF(sb));
            } else {
                // Once the reference line is there, the axis is drawn only from its first end to
                // the crossing with that line.
                canvas.DrawLine(style.pen, ToPointF(sa), ToPointF(CrossingPoint(screen[2], screen[3], sa, sb)));
                DrawExtendedLine(canvas, style.pen, screen[2], screen[3], 100.0);
            }
        }
        if (m_state == 2 || m_state == kStateDragging) {
            // Adding 0.5 rounds the percentages: 0.7 held as a float lies just below 0.7 and would
            // otherwise show as 69.
            const std::string label =
                FormatText("AUTO-PTS: %d\tTHLD: %d%%\tRES: %d%%\tANG: %.2f", autoPoints,
                           TruncToInt(m_threshold * 100.0 + 0.5).value_or(0),
                           TruncToInt(m_resolution * 100.0 + 0.5).value_or(0), TAngle(m_axisDirection).GetDeviation());
            POINT corner = labelCorner;
            image.SourceToImage(corner);
            DrawLabel(canvas, style, label, ToPointF(OnScreen(image, corner)));
        }
    });
}

void CAnnotationChiroORTHOVERTEX_ALT::AddUpdateRegion(CTarnImage& image, graphics::Region& region)
{
    EmptyRegionWhenShown(image, m_points, region);
}

} // namespace mervok::tarn::annotation
