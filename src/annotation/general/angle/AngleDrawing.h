// What the angle tools draw alike: the value in degrees with its measured size kept for the update region,
// and the dashed arc.
#pragma once

#include "annotation/framework/ToolDrawing.h"

#include <string>

namespace mervok::tarn::annotation {

// The screen size of the last drawn value text and the copy SaveState keeps of it.
struct LabelSizeState {
    graphics::SizeF current;
    graphics::SizeF saved;

    void Save() { saved = current; }
    void Restore() { current = saved; }
};

// "30.0°".
std::string DegreesText(double degrees);
// Draws the degrees as a shadowed label with its top-left at the point and keeps its measured size.
void DrawDegreesLabel(graphics::Canvas& canvas, const DrawingStyle& style, double degrees, graphics::PointF point,
                      LabelSizeState& size);
// The arc in the pen, dashed, sweeping clockwise from the start angle (degrees).
void DrawDashedArc(graphics::Canvas& canvas, const graphics::Pen& pen, const graphics::RectF& box, double start,
                   double sweep);

} // namespace mervok::tarn::annotation
