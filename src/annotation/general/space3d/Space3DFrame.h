// What the tools placed in patient space share: their drawing frame on one image (the points projected with
// their signed distances from the image plane, nothing drawn where the image cannot project, as on the burn
// overlay), the whole-view update region, the abandoned creating click, and the frame of their XML.
#pragma once

#include "annotation/framework/Tarn3DAnnotation.h"
#include "annotation/framework/ToolDrawing.h"
#include "graphics/Canvas.h"
#include "graphics/Region.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace mervok::tarn::annotation {

// A point closer than this many millimetres to the image plane lies on it.
inline constexpr double kOnPlaneDistance = 0.01;

// The screen points of patient points on one image and their signed distances from its plane (mm).
struct PatientProjection {
    std::vector<POINT> screen;
    std::vector<double> distances;

    bool OnPlane(std::size_t i) const { return std::fabs(distances[i]) < kOnPlaneDistance; }
};

// Saves the canvas state (restored on every path), projects the points and calls draw with the projection
// only when the image can project them; drawing is anti-aliased and an exception is logged.
void DrawProjected(CTarnImage& image, graphics::Canvas& canvas, const std::vector<CVector3>& points,
                   const std::function<void(const PatientProjection& projection)>& draw);
// The region becomes empty when the image can project the points, and stays as it is otherwise.
void EmptyRegionWhenProjected(CTarnImage& image, const std::vector<CVector3>& points, graphics::Region& region);
// The drawing style with a solid pen in every state, dragging included.
DrawingStyle MakeSolidStyle(CTarnImage& image, const CTarnAnnotation& annotation);

// Each projected point: on the plane a filled square of side 2w and, when there is a label, the label with
// its top-left at the point; off the plane a cross of half-size 2w.
void DrawPlaneMarks(graphics::Canvas& canvas, const DrawingStyle& style, const PatientProjection& projection,
                    const std::string& label);

// Runs a creating click; an exception (a click without a patient position) is logged and abandons the
// annotation (state 5), and the click then counts as used (true).
bool CreatingClick(CTarnAnnotation& annotation, const std::function<bool()>& click);

// The clicks of a tool built from points clicked in turn. Outside creation the base click handling. While
// being created the first click places the first point and a second one at the same place (false); each
// later click goes to `later` with the number of points. A click without a patient position is logged and
// abandons the tool (state 5; true).
bool PointByPointClick(CTarn3DAnnotation& annotation, CTarnImage& image, POINT screenPoint,
                       const std::function<bool(std::size_t count)>& later);

// The "x", "y" and "z" attributes of the first child of that name into v; a missing child or attribute
// keeps the value.
void ReadVectorChild(const xmlcc::Element& parent, const char* name, CVector3& v);

// The 3D base part of the XML, then the tool's own children. Throws, caught and logged here with a result
// of 0, when the base part is not written or there is no element.
int Write3DXml(CTarn3DAnnotation& annotation, xmlcc::ElementPtr& element,
               const std::function<void(const xmlcc::ElementPtr& element)>& writeOwn);
// The tool's own children, then the 3D base part; 0 when reading fails (logged).
int Read3DXml(CTarn3DAnnotation& annotation, const xmlcc::ElementPtr& element,
              const std::function<void(const xmlcc::Element& element)>& readOwn);

} // namespace mervok::tarn::annotation
