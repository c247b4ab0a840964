// The interaction bodies that the plain shape tools (box, print region, ellipse, free ellipse, freehand,
// freehand region of interest) share with the shutters: the rectangle's handles, hit test and drag, the
// axis-parallel ellipse's edge handles, hit test and drag, and the freehand point filter with its press,
// move and release handling. A freehand outline has no body code of its own: its hit test is the base
// class's (-1 while being created, 100 + i near point i, else 0).
//
// Rectangle codes: 100 = point 0, 101 = point 1, 102 = middle of point 0's edge (mx, y0), 103 = corner
// (x1, y0), 104 = middle (x1, my), 105 = middle (mx, y1), 106 = corner (x0, y1), 107 = middle (x0, my);
// 1 = on an edge. Ellipse codes: 102 = (mx, y0), 103 = (x1, my), 104 = (mx, y1), 105 = (x0, my); 1 = the
// body. mx and my are the integer halves of the coordinate sums, rounded toward minus infinity. The
// handles belong to the stored points, not to the normalised box.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

#include <array>
#include <optional>

namespace mervok::tarn::annotation {

inline constexpr int kShapeBodyHit = 1;

// The rectangle's eight handle positions in drawing order: p0, 102, 103, 104, p1, 105, 106, 107.
std::array<POINT, 8> RectangleHandlePositions(POINT p0, POINT p1);
// The ellipse's four edge-handle positions in the order 102, 103, 104, 105.
std::array<POINT, 4> EllipseHandlePositions(POINT p0, POINT p1);
// Five screen pixels as a distance in image pixels at the image's current view; nothing when the image
// cannot convert screen points.
std::optional<double> ImageHitTolerance(CTarnImage& image);

// A positive base code (a corner handle) first, also while being created; then the handles 102..107 and
// the edges, in image pixels within five screen pixels. 0 with fewer than two points or when the points
// cannot be converted to the screen.
int RectangleHitTest(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint);
// Only while dragged (state 3): code 1 moves every point by the pointer's movement, 100 and 101 move that
// corner to the pointer, 102..107 move the edges of their handle to the pointer. False for other codes,
// in other states, and when the pointer cannot be converted to the image.
bool RectangleDrag(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint);

// Which pointers count as the ellipse's body.
enum class EllipseBody {
    Inside,   // inside or on the ellipse
    OnOutline // in the band between the ellipse and the ellipse grown by the square root of two
};
// The edge handles 102..105, then the body of the ellipse inscribed in the normalised box (never for a
// half-axis of 0). No base handle codes. 0 with fewer than two points or when the points cannot be
// converted to the screen.
int EllipseHitTest(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint, EllipseBody body);
// Only while dragged (state 3): code 1 moves every point by the pointer's movement; 102 sets y0, 103 x1,
// 104 y1, 105 x0 to the pointer's. False for other codes, in other states, and when the pointer cannot be
// converted to the image.
bool EllipseDrag(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint);

// The freehand point filter: with three or more points, a last point lying within one pixel of the segment
// from the second-to-last point to q (its foot on that segment) is replaced by q; otherwise q is dropped
// when it lies closer than half a pixel to the last point; otherwise, and always with fewer than three
// points, q is appended.
void AddFreehandPoint(CTarnAnnotation& shape, POINT q);
// While being created the press adds the pointer (through the shape's AddPoint) and gives false; otherwise
// the base press handling.
bool FreehandPress(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint);
// While being created every move adds the pointer and gives true; otherwise the base hover handling.
bool FreehandMove(CTarnAnnotation& shape, CTarnImage& image, POINT screenPoint);
// The release ends creation (idle); true in every state.
bool FreehandRelease(CTarnAnnotation& shape);

} // namespace mervok::tarn::annotation
