// Internal to the drawing layer: a region as an 8-bit coverage mask of a surface.
#pragma once

#include "graphics/CairoBitmap.h"
#include "graphics/Matrix.h"
#include "graphics/Region.h"

namespace mervok::tarn::graphics {

// The coverage of the region over width x height device pixels, its coordinates mapped by the device
// matrix; empty when the region holds coordinates that cannot be drawn.
SurfacePtr RasteriseRegion(const Region& region, const Matrix& device, int width, int height, bool antialias);

} // namespace mervok::tarn::graphics
