/*
 * Lets the user draw a box, turn and resize it, searches for edges on both sides inside it and
 * fits an axis between them. The box is held as centre, size and rotation, derived from two corner
 * points and then changed directly by drags and keys; handles, hit test and drawing all rebuild
 * their points from those fields. The edge search runs as part of Draw, which also stores the
 * fitted axis. The analysis key can therefore make its line only after a drawing has fitted one.
 */
#include "annotation/chiro/uc/AnnotationChiroORTHOCSL.h"

#include "annotation/chiro/angles/AngleLabels.h"
#include "annotation/chiro/ao/AOLineBodies.h"
#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/framework/CreationSteps.h"
#include "annotation/framework/DrawingHelpers.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/dialogs/AnnotationUi.h"
#include "annotation/geometry/Angle.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "annotation/geometry/Matrix3.h"
#include "graphics/Region.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mervok::tarn::annotation {

namespace {

// The rotation is kept in radians; this is one degree, the step of the turn keys.
constexpr double kOneDegree = 0.017453292519943295;
// Threshold and resolution are fractions that move in steps of 2.5 percent between 2.5 and 100
// percent, so neither can reach zero.
constexpr float kStep = 0.025f;
constexpr float kLowest = 0.025f;
constexpr float kHighest = 1.0f;
constexpr int kStateSelected = 2;

// The handles as fractions of the size, in grid order.
constexpr std::array<Point2D, 8> kHandleFractions{
    {{-0.5, -0.5}, {0.0, -0.5}, {0.5, -0.5}, {0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}, {-0.5, 0.5}, {-0.5, 0.0}}};

// The grid index each handle hit code drags, in the order the hit test tries them, and which sides of the
// box the drag moves: -1 the low side (left or top), 1 the high side, 0 neither.
struct HandleDrag {
    int code;
    std::size_t index;
    int xSide;
    int ySide;
};
constexpr std::array<HandleDrag, 8> kHandleDrags{{
    {100, 0, -1, -1},
    {101, 4, 1, 1},
    {102, 1, 0, -1},
    {103, 2, 1, -1},
    {104, 3, 1, 0},
    {105, 5, 0, 1},
    {106, 6, -1, 1},
    {107, 7, -1, 0},
}};

// The corners the edge search runs inside, as grid indexes, and the triangles that cover them.
constexpr std::array<std::size_t, 4> kCornerIndexes{0, 2, 4, 6};
constexpr std::array<std::uint16_t, 6> kCornerTriangles{2, 1, 0, 2, 3, 1};

// A coordinate the box computes from finite values; a value that is not finite (never reached) lands on 0.
int Trunc(double v)
{
    return TruncToInt(v).value_or(0);
}

// Maps the eight handle fractions through a transform to whole points. The third component is 1 so
// that a translation in the transform takes effect.
std::vector<POINT> GridOf(const CMatrix3& transform)
{
    std::vector<POINT> grid;
    grid.reserve(kHandleFractions.size());
    for (const Point2D& f : kHandleFractions) {
        const CVector3 p = transform.TransformVector(f.x, f.y, 1.0);
        grid.push_back({Trunc(p.x), Trunc(p.y)});
    }
    return grid;
}

void StepWithin(float& value, float step)
{
    value = std::clamp(value + step, kLowest, kHighest);
}

std::optional<POINT> SegmentEnd(graphics::PointF p)
{
    return ToPOINT(p);
}

} // namespace

// The handles in image pixels. The factors apply from left to right: the box is sized around the
// origin, then turned, then moved to its centre. Another order would skew the box or swing it
// around the image origin.
std::vector<POINT> CAnnotationChiroORTHOCSL::BuildGrid() const
{
    return GridOf(CMatrix3::Scaling(m_width, m_height) * CMatrix3::Rotation(m_rotation) *
                  CMatrix3::Translation({m_centreX, m_centreY}));
}

// The same handles in the box's own frame, centred on the origin and not turned, for comparison
// with a pointer brought into that frame.
std::vector<POINT> CAnnotationChiroORTHOCSL::GetLocalGrid() const
{
    return GridOf(CMatrix3::Scaling(m_width, m_height));
}

void CAnnotationChiroORTHOCSL::FitBoxToCorners()
{
    if (m_points.size() < 2) {
        return;
    }
    const POINT p0 = m_points[0];
    const POINT p1 = m_points[1];
    // 64-bit sums and differences: corners read from a file may lie anywhere in the int range.
    m_centreX = double((std::int64_t(p0.x) + p1.x) >> 1);
    m_centreY = double((std::int64_t(p0.y) + p1.y) >> 1);
    // Width and height keep their sign: a second corner to the left of the first gives a negative
    // width, and handle 0 still lies on the first corner. Corners (10, 20) and (110, 60) give
    // centre (60, 40), width 100 and height 40. The rotation is left alone.
    m_width = double(std::int64_t(p1.x) - p0.x);
    m_height = double(std::int64_t(p1.y) - p0.y);
}

bool CAnnotationChiroORTHOCSL::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateCreating) {
        return CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    const bool done = PlaceChainedClick(*this, image, screenPoint, 2);
    if (done && m_points.size() == 2) {
        FitBoxToCorners();
    }
    return done;
}

bool CAnnotationChiroORTHOCSL::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    // While the second corner follows the pointer the box is fitted again on each move, so the
    // drawing shows it growing.
    if (FollowPointerWhileCreating(*this, image, screenPoint, 1)) {
        FitBoxToCorners();
        return true;
    }
    return CTarnAnnotation::OnMouseMove(image, screenPoint);
}

int CAnnotationChiroORTHOCSL::HitTest(CTarnImage& image, POINT screenPoint)
{
    // Any nonzero answer of the base class wins, negative ones included.
    if (const int base = CTarnAnnotation::HitTest(image, screenPoint); base > 0 || base < 0) {
        return base;
    }
    POINT origin{0, 0};
    POINT reach{5, 0};
    POINT pointer = screenPoint;
    std::vector<POINT> screen;
    // Grid and pointer are both compared in image pixels.
    if (!image.ScreenToImage(origin) || !image.ScreenToImage(reach) || !image.ScreenToImage(pointer) ||
        !ScreenPoints(image, screen)) {
        return 0;
    }
    // Five screen pixels measured in image pixels, so the catch distance stays about the same on
    // screen at any zoom.
    const double r = Distance(origin, reach);
    const std::vector<POINT> grid = BuildGrid();
    // Handles are tried before the sides because they lie on them; otherwise a press on a corner
    // would move the box instead of resizing it.
    for (const HandleDrag& handle : kHandleDrags) {
        if (Distance(grid[handle.index], pointer) < r) {
            return handle.code;
        }
    }
    // The four sides run between the even grid indexes, the remainder closing the last one back to
    // the first. A press inside the box, away from its sides, is not caught here.
    for (std::size_t corner = 0; corner < kCornerIndexes.size(); ++corner) {
        const POINT a = grid[kCornerIndexes[corner]];
        const POINT b = grid[kCornerIndexes[(corner + 1) % kCornerIndexes.size()]];
        if (DistanceToSegment(pointer, a, b) <= r) {
            return kLineBodyHit;
        }
    }
    return 0;
}

bool CAnnotationChiroORTHOCSL::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateDragging) {
        return false;
    }
    if (m_dragHitCode == kLineBodyHit) {
        // Read before the step, which moves the last drag point on. The difference is the distance
        // the corner points moved, and the centre follows by the same amount. Fitting the box to
        // the corners again would lose any resizing done by a handle.
        const POINT before = m_lastDragPoint;
        if (!DragPointStep(image, screenPoint, 0, m_points.size())) {
            return false;
        }
        m_centreX += double(std::int64_t(m_lastDragPoint.x) - before.x);
        m_centreY += double(std::int64_t(m_lastDragPoint.y) - before.y);
        return true;
    }
    if (m_dragHitCode >= kHitHandle) {
        return DragHandle(image, screenPoint);
    }
    return false;
}

bool CAnnotationChiroORTHOCSL::DragHandle(CTarnImage& image, POINT screenPoint)
{
    POINT pointer = screenPoint;
    if (!image.ScreenToImage(pointer)) {
        return false;
    }
    const auto handle = std::find_if(kHandleDrags.begin(), kHandleDrags.end(),
                                     [this](const HandleDrag& h) { return h.code == m_dragHitCode; });
    // A code without a handle changes nothing but still counts as handled.
    if (handle == kHandleDrags.end()) {
        return true;
    }
    // The pointer in the box's own frame: moved so that the centre is the origin, then turned back
    // by the rotation. There the sides are upright and each can be moved along one axis.
    const CVector3 q =
        (CMatrix3::Translation({-std::trunc(m_centreX), -std::trunc(m_centreY)}) * CMatrix3::Rotation(-m_rotation))
            .TransformVector(pointer.x, pointer.y, 1.0);
    // Taken from the size before the change, since the movement is measured from where the handle
    // was.
    const POINT h = GetLocalGrid()[handle->index];
    const double dx = handle->xSide != 0 ? q.x - h.x : 0.0;
    const double dy = handle->ySide != 0 ? q.y - h.y : 0.0;
    // The side's sign turns an outward movement into growth on either side: -1 times -10 adds 10
    // on the left. With centre 60 and width 100, pulling the right handle from 50 to 70 in the
    // box's frame gives width 120 and centre 70, and the left side stays at 10.
    m_width += handle->xSide * dx;
    m_height += handle->ySide * dy;
    // The centre moves by half the handle's movement, turned back from the box's frame into the image's, so
    // that the opposite side stays where it is also on a turned box.
    const CVector3 shift = CMatrix3::Rotation(m_rotation).TransformVector(dx / 2.0, dy / 2.0, 0.0);
    m_centreX += shift.x;
    m_centreY += shift.y;
    return true;
}

bool CAnnotationChiroORTHOCSL::OnKeyDown(CTarnImage&, KeyCode key, int)
{
    // The keys only change fields; a new threshold or resolution shows its effect when the next
    // drawing repeats the search. Keys not listed are reported as unhandled and do not reach the
    // base class.
    switch (key) {
    case kKeyRotation:
        return AskRotation();
    case kKeyTurnLeft:
        m_rotation -= kOneDegree;
        return true;
    case kKeyTurnRight:
        m_rotation += kOneDegree;
        return true;
    case kKeyThresholdUp:
        StepWithin(m_threshold, kStep);
        return true;
    case kKeyThresholdDown:
        StepWithin(m_threshold, -kStep);
        return true;
    case kKeyResolutionUp:
        StepWithin(m_resolution, kStep);
        return true;
    case kKeyResolutionDown:
        StepWithin(m_resolution, -kStep);
        return true;
    case kKeyAnalysis:
        return MakeFclLine();
    default:
        return false;
    }
}

bool CAnnotationChiroORTHOCSL::AskRotation()
{
    CTarnInputBox input("Enter Angle of Rotation", "");
    if (AnnotationUi().DoModal(input) != DialogResult::Ok) {
        // Cancelling keeps the old angle, yet the key counts as handled.
        return true;
    }
    // An angle beyond any finite value would leave the box with no corners to draw: it is not taken.
    const double degrees = ParseDouble(input.value);
    if (std::isfinite(degrees)) {
        // The angle is typed in degrees and replaces the rotation, it does not add to it: 90 is
        // stored as about 1.5708.
        m_rotation = degrees / kDegreesPerRadian;
    }
    return true;
}

bool CAnnotationChiroORTHOCSL::MakeFclLine()
{
    // Without a fitted axis there is no line: a line from the unset axis would lie at the image origin and
    // mislead every analysis that takes it as its reference.
    if (!m_axisFitted) {
        return false;
    }
    graphics::PointF start, end;
    // The line uses a much longer segment of the axis than the short one drawn in the box.
    SymmetricSegment(m_axisDirection, m_axisPoint, 1000.0, start, end);
    const std::optional<POINT> a = SegmentEnd(start);
    const std::optional<POINT> b = SegmentEnd(end);
    if (!a || !b) {
        return false;
    }
    // The new line is kept as the linked annotation, and the state tells that it has been made.
    m_linked = std::make_shared<CAnnotationChiroAO_FCL>(*a, *b);
    SetState(kStateLineMade);
    return true;
}

int CAnnotationChiroORTHOCSL::FromXML(xmlcc::ElementPtr element)
{
    const int read = CTarnAnnotation::FromXML(element);
    // Centre and size are derived fields, so they are rebuilt once the base class has read the
    // points. With fewer than two points they stay as they were.
    FitBoxToCorners();
    return read;
}

void CAnnotationChiroORTHOCSL::AddUpdateRegion(CTarnImage&, graphics::Region& region)
{
    region.MakeEmpty();
}

void CAnnotationChiroORTHOCSL::Draw(CTarnImage& image, graphics::Canvas& canvas)
{
    DrawInToolFrame(image, canvas, m_points, [&](const std::vector<POINT>&) {
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        std::vector<POINT> grid = BuildGrid();
        // Two copies of the grid go different ways: one to source coordinates for the edge search,
        // the other to the screen for drawing. Both conversions must succeed before anything is
        // drawn.
        std::vector<POINT> sourceGrid = grid;
        if (!image.ImageToSourcePoints(sourceGrid) || !image.ImageToScreenPoints(grid)) {
            return;
        }
        // The grid goes round the box in order, so joining neighbours draws the outline, and the
        // remainder closes it from handle 7 to handle 0.
        for (std::size_t i = 0; i < grid.size(); ++i) {
            canvas.DrawLine(style.pen, ToPointF(grid[i]), ToPointF(grid[(i + 1) % grid.size()]));
        }
        if (m_state != kStateIdle && m_state != kStateCreating) {
            DrawHandles(canvas, style, grid);
        }
        // This also holds while the second corner is being placed, so the search runs on each
        // redraw of the growing box.
        if (m_points.size() == 2) {
            DrawEdgeSearch(image, canvas, sourceGrid, style);
        }
    });
}

void CAnnotationChiroORTHOCSL::DrawEdgeSearch(CTarnImage& image, graphics::Canvas& canvas,
                                              const std::vector<POINT>& sourceGrid, const DrawingStyle& style)
{
    EdgeProfileRequest request;
    request.mode = -1;
    for (const std::size_t i : kCornerIndexes) {
        request.polygon.push_back({Trunc(sourceGrid[i].x + 0.5), Trunc(sourceGrid[i].y + 0.5)});
    }
    request.triangles.assign(kCornerTriangles.begin(), kCornerTriangles.end());
    // The upright rectangle around the corners, which on a turned box is larger than the box
    // itself.
    const auto [low, high] = BoundingBox(request.polygon);
    request.left = low.x;
    request.top = low.y;
    request.right = high.x;
    request.bottom = high.y;
    request.resolution = m_resolution;
    request.threshold = m_threshold;
    std::vector<POINT> leftPoints, rightPoints;
    // A row may have an edge on one side only; -1 marks the side without one. The two lists can
    // therefore differ in length.
    for (const EdgeRow& row : SearchEdgeRows(image, request, m_resolution)) {
        if (row.left != -1) {
            leftPoints.push_back({row.left, row.y});
        }
        if (row.right != -1) {
            rightPoints.push_back({row.right, row.y});
        }
    }
    // Counts the found edges of both sides together, for the label at the end.
    const int autoPoints = int(leftPoints.size() + rightPoints.size());
    for (const std::vector<POINT>* side : {&leftPoints, &rightPoints}) {
        for (POINT p : *side) {
            if (ViewImageToScreen(image, p)) {
                DrawHandles(canvas, style, {p});
            }
        }
    }
    // A side needs two found edges for a line through them; with fewer the axis keeps what it was.
    if (leftPoints.size() < 2 || rightPoints.size() < 2) {
        return;
    }
    // The ends of the left line come first, then those of the right. They are in source
    // coordinates up to the conversion below, so the drawing loop works on copies.
    std::vector<POINT> ends(4);
    FitLine(leftPoints, ends[0], ends[1], true);
    FitLine(rightPoints, ends[2], ends[3], true);
    for (std::size_t side = 0; side < 4; side += 2) {
        POINT a = ends[side];
        POINT b = ends[side + 1];
        if (ViewImageToScreen(image, a) && ViewImageToScreen(image, b)) {
            canvas.DrawLine(style.pen, ToPointF(a), ToPointF(b));
        }
    }
    // From here on the ends are in image pixels, the coordinates in which the axis is stored and
    // the line made from it is laid.
    if (!image.SourceToImagePoints(ends)) {
        return;
    }
    const CVector3 left = VectorBetween(ends[0], ends[1]);
    const CVector3 right = VectorBetween(ends[2], ends[3]);
    // Adding the two side vectors gives a direction between them, in which the longer one weighs
    // more. For sides from (0, 0) to (0, 100) and from (40, 0) to (40, 100) the direction is (0,
    // 1) and the axis point, the mean of the four ends, is (20, 50).
    CVector3 direction{left.x + right.x, left.y + right.y, 0.0};
    direction.Normalize();
    m_axisDirection = direction;
    m_axisPoint = Centroid(ends);
    // A direction without length, as when the two sides cancel out, does not count as a fitted
    // axis and keeps the analysis key from making a line.
    m_axisFitted = m_axisDirection.Length() > 0.0;

    graphics::PointF start, end;
    SymmetricSegment(m_axisDirection, m_axisPoint, 100.0, start, end);
    std::optional<POINT> a = SegmentEnd(start);
    std::optional<POINT> b = SegmentEnd(end);
    if (a && b && image.ImageToScreen(*a) && image.ImageToScreen(*b)) {
        canvas.DrawLine(style.pen, ToPointF(*a), ToPointF(*b));
    }

    // The readings appear only while the box is selected or dragged; the search and the axis above
    // do not depend on that.
    if (m_state != kStateSelected && m_state != kStateDragging) {
        return;
    }
    // The lower left corner of the upright rectangle, in source coordinates like the request.
    POINT corner{request.left, request.bottom};
    if (!ViewImageToScreen(image, corner)) {
        return;
    }
    // Fractions are shown as whole percentages, rounded by the added half: the lowest setting,
    // 0.025, reads 3%. The box angle is turned from radians into degrees.
    const std::string text = FormatText("AUTO-PTS: %d\tTHLD: %d%%\tRES: %d%%\tANG: %.2f\nBOX ANGLE: %.2lf", autoPoints,
                                        Trunc(m_threshold * 100.0 + 0.5), Trunc(m_resolution * 100.0 + 0.5),
                                        TAngle(m_axisDirection).GetDeviation(), m_rotation * kDegreesPerRadian);
    const graphics::Font half(style.font.GetFamily(), style.font.GetSize() / 2.0, style.font.GetStyle(),
                              style.font.GetUnit());
    DrawShadowText(canvas, half, style.brush, text, ToPointF(corner));
}

} // namespace mervok::tarn::annotation
