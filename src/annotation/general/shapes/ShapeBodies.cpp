/*
 * Finds which part of a rectangle or ellipse the pointer touches, moves the stored points by that
 * code, and thins freehand outlines while they are drawn. Handles and edges are compared in image
 * pixels, with the screen tolerance converted at the current view. A drag reads the shape's hit
 * code and edits points 0 and 1, so the codes of hit test, handle positions and drag must stay in
 * step.
 */
#include "annotation/general/shapes/ShapeBodies.h"

#include "annotation/framework/TarnImage.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace mervok::tarn::annotation {

namespace {

constexpr int kRectangleFirstEdgeHandle = 102;
constexpr double kFreehandMergeDistance = 1.0;
constexpr double kFreehandMinimumStep = 0.5;

// The integer half of a + b, rounded toward minus infinity, without overflowing.
std::int32_t FloorHalf(std::int32_t a, std::int32_t b)
{
    // The sum is taken in 64 bits because two large coordinates can overflow 32. The shift rounds
    // down where a division would round toward zero: -3 and 0 give -2, not -1.
    return static_cast<std::int32_t>((std::int64_t(a) + b) >> 1);
}

// Whether the shape has its two defining points and the image can show them.
bool ConvertsToScreen(const CTarnAnnotation& shape, CTarnImage& image)
{
    if (shape.GetPoints().size() < 2) {
        return false;
    }
    std::vector<POINT> screen = shape.GetPoints();
    return image.ImageToScreenPoints(screen);
}

// The pointer in image pixels; nothing when the image cannot convert it (a screen point is no image point).
std::optional<POINT> PointerInImage(CTarnImage& image, POINT screenPoint)
{
    if (!image.ScreenToImage(screenPoint)) {
        return std::nullopt;
    }
    return screenPoint;
}

// The first of the positions closer than the tolerance to the pointer: firstCode + its index, or 0.
template <std::size_t N>
int FirstNearHandle(const std::array<POINT, N>& positions, POINT pointer, double tolerance, int firstCode)
{
    // The lowest index wins, not the nearest position, so where handles of a small shape overlap
    // the array order decides.
    for (std::size_t i = 0; i < N; ++i) {
        if (Distance(positions[i], pointer) < tolerance) {
            return firstCode + static_cast<int>(i);
        }
    }
    return 0;
}

// The shared start of a drag: the pointer in image pixels while dragged, none otherwise.
std::optional<POINT> DragPointer(const CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint)
{
    // The count is checked here because DragBodyOrEdges then reads points 0 and 1 without a test.
    if (shape.GetState() != CTarnAnnotation::kStateDragging || shape.GetPoints().size() < 2) {
        return std::nullopt;
    }
    POINT p = screenPoint;
    if (!image.ScreenToImage(p)) {
        return std::nullopt;
    }
    return p;
}

// A drag of the body moves the whole shape; a handle's drag moves the edges that moveEdges picks for its code
// (false: the code is not one of the shape's handles).
template <typename MoveEdges>
bool DragBodyOrEdges(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint, MoveEdges moveEdges)
{
    const std::optional<POINT> pointer = DragPointer(shape, image, screenPoint);
    if (!pointer) {
        return false;
    }
    const int code = shape.GetDragHitCode();
    if (code == kShapeBodyHit) {
        return shape.CTarnAnnotation::OnMouseDrag(image, screenPoint);
    }
    // The edges are moved on copies, so a rejected code leaves the shape untouched. The corners
    // are written back unsorted: an edge may be pulled past the opposite one, and each code still
    // belongs to the same stored coordinates.
    POINT p0 = shape.GetPoints()[0];
    POINT p1 = shape.GetPoints()[1];
    if (!moveEdges(code, *pointer, p0, p1)) {
        return false;
    }
    shape.SetPoint(0, p0);
    shape.SetPoint(1, p1);
    return true;
}

} // namespace

// RectangleHitTest picks entries 1 to 3 and 5 to 7 as codes 102 to 107, so another order here
// would change what a handle drags. For (10, 10) and (50, 31) the middles lie at x 30 and y 20.
std::array<POINT, 8> RectangleHandlePositions(POINT p0, POINT p1)
{
    const std::int32_t mx = FloorHalf(p0.x, p1.x);
    const std::int32_t my = FloorHalf(p0.y, p1.y);
    return {p0, POINT{mx, p0.y}, POINT{p1.x, p0.y}, POINT{p1.x, my},
            p1, POINT{mx, p1.y}, POINT{p0.x, p1.y}, POINT{p0.x, my}};
}

std::array<POINT, 4> EllipseHandlePositions(POINT p0, POINT p1)
{
    const std::int32_t mx = FloorHalf(p0.x, p1.x);
    const std::int32_t my = FloorHalf(p0.y, p1.y);
    return {POINT{mx, p0.y}, POINT{p1.x, my}, POINT{mx, p1.y}, POINT{p0.x, my}};
}

std::optional<double> ImageHitTolerance(CTarnImage& image)
{
    // Both points take the same conversion, so an offset of the view cancels out and only the
    // scale remains. Where 5 screen pixels cover 10 image pixels, the result is 10.
    POINT a{static_cast<std::int32_t>(CTarnAnnotation::kHandleHitDistance), 0};
    POINT origin{0, 0};
    if (!image.ScreenToImage(a) || !image.ScreenToImage(origin)) {
        return std::nullopt;
    }
    return Distance(a, origin);
}

int RectangleHitTest(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint)
{
    // Only positive codes return here; a base code of -1 goes on to the handles and edges.
    if (const int code = shape.CTarnAnnotation::HitTest(image, screenPoint); code > 0) {
        return code;
    }
    const std::optional<POINT> inImage = PointerInImage(image, screenPoint);
    const std::optional<double> tolerance = ImageHitTolerance(image);
    if (!inImage || !tolerance || !ConvertsToScreen(shape, image)) {
        return 0;
    }
    const POINT pointer = *inImage;
    const double t = *tolerance;
    const POINT p0 = shape.GetPoints()[0];
    const POINT p1 = shape.GetPoints()[1];
    const std::array<POINT, 8> all = RectangleHandlePositions(p0, p1);
    // Entries 0 and 4 are the stored corners, which the base test reports as 100 and 101; leaving
    // them out keeps the other codes consecutive.
    const std::array<POINT, 6> edgeHandles{all[1], all[2], all[3], all[5], all[6], all[7]};
    if (const int code = FirstNearHandle(edgeHandles, pointer, t, kRectangleFirstEdgeHandle); code != 0) {
        return code;
    }
    const POINT topRight{p1.x, p0.y};
    const POINT bottomLeft{p0.x, p1.y};
    // The edges are tested as four segments, so a pointer well inside the box gives 0.
    for (const auto& [a, b] :
         {std::pair{p0, topRight}, std::pair{topRight, p1}, std::pair{p1, bottomLeft}, std::pair{bottomLeft, p0}}) {
        if (std::fabs(DistanceToSegment(pointer, a, b)) < t) {
            return kShapeBodyHit;
        }
    }
    return 0;
}

bool RectangleDrag(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint)
{
    return DragBodyOrEdges(shape, image, screenPoint, [](int code, POINT pointer, POINT& p0, POINT& p1) {
        // For corners (10, 10) and (50, 40), code 103 with the pointer at (60, 5) gives (10, 5)
        // and (60, 40); the opposite corner (10, 40) stays put.
        switch (code) {
        case 100:
            p0 = pointer;
            break;
        case 101:
            p1 = pointer;
            break;
        case 102:
            p0.y = pointer.y;
            break;
        case 103:
            p0.y = pointer.y;
            p1.x = pointer.x;
            break;
        case 104:
            p1.x = pointer.x;
            break;
        case 105:
            p1.y = pointer.y;
            break;
        case 106:
            p0.x = pointer.x;
            p1.y = pointer.y;
            break;
        case 107:
            p0.x = pointer.x;
            break;
        default:
            return false;
        }
        return true;
    });
}

int EllipseHitTest(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint, EllipseBody body)
{
    if (!ConvertsToScreen(shape, image)) {
        return 0;
    }
    const POINT p0 = shape.GetPoints()[0];
    const POINT p1 = shape.GetPoints()[1];
    const std::optional<POINT> inImage = PointerInImage(image, screenPoint);
    const std::optional<double> tolerance = ImageHitTolerance(image);
    if (!inImage || !tolerance) {
        return 0;
    }
    const POINT pointer = *inImage;
    const double t = *tolerance;
    // Handles go before the body: they lie on the outline, so the body test could claim them and
    // the edges could no longer be dragged.
    if (const int code = FirstNearHandle(EllipseHandlePositions(p0, p1), pointer, t, 102); code != 0) {
        return code;
    }
    // Sorting keeps the half-axes from being negative, and 64 bits keep sums and widths from
    // overflowing. Corners (50, 10) and (10, 31) give centre (30, 20) and half-axes 20 and 10.
    const std::int64_t left = std::min(p0.x, p1.x), right = std::max(p0.x, p1.x);
    const std::int64_t top = std::min(p0.y, p1.y), bottom = std::max(p0.y, p1.y);
    const POINT centre{ClampToInt((left + right) / 2), ClampToInt((top + bottom) / 2)};
    const int a = ClampToInt((right - left) >> 1);
    const int b = ClampToInt((bottom - top) >> 1);
    const bool hit =
        body == EllipseBody::Inside ? IsInEllipse(pointer, centre, a, b) : IsOnEllipse(pointer, centre, a, b);
    return hit ? kShapeBodyHit : 0;
}

bool EllipseDrag(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint)
{
    return DragBodyOrEdges(shape, image, screenPoint, [](int code, POINT pointer, POINT& p0, POINT& p1) {
        switch (code) {
        case 102:
            p0.y = pointer.y;
            break;
        case 103:
            p1.x = pointer.x;
            break;
        case 104:
            p1.y = pointer.y;
            break;
        case 105:
            p0.x = pointer.x;
            break;
        default:
            return false;
        }
        return true;
    });
}

void AddFreehandPoint(CTarnAnnotation& shape, POINT q)
{
    const std::vector<POINT>& points = shape.GetPoints();
    const std::size_t n = points.size();
    if (n >= 3) {
        const POINT last = points[n - 1];
        // With (0, 5), (0, 0), (4, 0) stored, q = (9, 0) puts (4, 0) on a straight run, so it is
        // overwritten. q = (4, 6) leaves (4, 0) about 3.3 pixels off the new segment, so it stays
        // as a bend and q is appended.
        if (std::fabs(DistanceToSegment(last, points[n - 2], q)) < kFreehandMergeDistance) {
            shape.SetPoint(n - 1, q);
            return;
        }
        if (Distance(q, last) < kFreehandMinimumStep) {
            return;
        }
    }
    // The qualified call goes straight to the base; the virtual AddPoint may be an override that
    // runs this filter, which would recurse.
    shape.CTarnAnnotation::AddPoint(q);
}

bool FreehandPress(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint)
{
    if (shape.GetState() != CTarnAnnotation::kStateCreating) {
        return shape.CTarnAnnotation::OnLButtonDown(image, screenPoint);
    }
    shape.AddScreenPoint(image, screenPoint.x, screenPoint.y);
    return false;
}

bool FreehandMove(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint)
{
    if (shape.GetState() != CTarnAnnotation::kStateCreating) {
        return shape.CTarnAnnotation::OnMouseMove(image, screenPoint);
    }
    shape.AddScreenPoint(image, screenPoint.x, screenPoint.y);
    return true;
}

bool FreehandRelease(CTarnAnnotation& shape)
{
    // The state test keeps a release outside creation, such as after a drag, from forcing the
    // shape idle here.
    if (shape.GetState() == CTarnAnnotation::kStateCreating) {
        shape.SetState(CTarnAnnotation::kStateIdle);
    }
    return true;
}

} // namespace mervok::tarn::annotation
