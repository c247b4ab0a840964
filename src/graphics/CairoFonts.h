// Internal to the drawing layer: Cairo font faces loaded from the pinned font files.
#pragma once

#include "graphics/Font.h"

#include <cairo.h>

namespace mervok::tarn::graphics {

// A face that lives as long as the process; throws naming the file when it cannot be loaded.
cairo_font_face_t* FontFaceFor(const Font& font);
// The font options every text is laid out and drawn with: metrics never snap to whole pixels.
void ApplyTextOptions(cairo_font_options_t* options, bool antialias);

} // namespace mervok::tarn::graphics
