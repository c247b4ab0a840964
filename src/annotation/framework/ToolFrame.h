// The frame every tool's Draw and AddUpdateRegion runs in, so each tool only says what it draws: the canvas
// state kept, the points converted to the screen (nothing drawn when the image cannot convert them),
// anti-aliased drawing, and any exception logged instead of reaching the caller. Also the label rectangle
// with its saved copy that several tools keep, and the pixel spacing as the tools read it.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/WinRect.h"
#include "graphics/Canvas.h"
#include "graphics/Region.h"

#include <functional>
#include <vector>

namespace mervok::tarn::annotation {

// Saves the canvas state (restored on every path), converts a copy of the points to the screen and a second
// copy to the source frame, and calls draw with the screen points only when both conversions succeed.
// Smoothing and text rendering are anti-aliased. An exception from draw is logged by the catch ladder.
void DrawInToolFrame(CTarnImage& image, graphics::Canvas& canvas, const std::vector<POINT>& points,
                     const std::function<void(const std::vector<POINT>& screen)>& draw);

// Calls update with the screen points when the image converts them; an exception is logged.
void UpdateRegionInToolFrame(CTarnImage& image, const std::vector<POINT>& points,
                             const std::function<void(const std::vector<POINT>& screen)>& update);
// The update rule of the tools that redraw everything: the region becomes empty when the points convert.
void EmptyRegionWhenShown(CTarnImage& image, const std::vector<POINT>& points, graphics::Region& region);

// A label rectangle in screen pixels and the copy SaveState keeps of it.
struct LabelRectState {
    RECT current;
    RECT saved;

    void Save() { saved = current; }
    void Restore() { current = saved; }
};

// Whether a pixel spacing in millimetres is one an image can have: finite and between a nanometre and ten
// metres per pixel. Zero, negative, infinite, NaN and absurd values (a hostile header's 1e300) count as no
// spacing, wherever a spacing is read.
bool IsUsableSpacing(double millimetres);

// Millimetres per pixel as the tools use it: 1.0 x 1.0 and not known when the image has no spacing or
// gives one that is not usable. A known spacing is used whatever its value, 1.0 included.
struct ToolSpacing {
    double x = 1.0;
    double y = 1.0;
    bool known = false;
};
ToolSpacing ReadToolSpacing(CTarnImage& image);
// Millimetres per screen pixel: known only when the image's own spacing is known and its screen spacing is
// positive and finite. Otherwise not known, with image pixels per screen pixel (the inverse of the zoom, 1
// without a usable zoom) in its place, so a length measured with it is in pixels, and a size in millimetres
// divided by it is that many image pixels on the screen: never a division by zero or an unset value.
ToolSpacing ReadScreenSpacing(CTarnImage& image);
// The unit of a length measured with the spacing: "mm" when known, "px" otherwise.
const char* LengthUnit(const ToolSpacing& spacing);

} // namespace mervok::tarn::annotation
