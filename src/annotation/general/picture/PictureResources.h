// The pictures compiled into the program, by resource id. Folders whose templates name a picture register
// its bytes (a palette PNG or BMP) before the templates are made; an id nobody registered has no picture.
#pragma once

#include "graphics/Bitmap.h"

#include <cstdint>
#include <span>

namespace mervok::tarn::annotation {

// Registers (or replaces) the bytes of the id; they must outlive every use (static data).
void RegisterPictureResource(int resourceId, std::span<const std::uint8_t> bytes);
// The bytes of the id; empty when none are registered.
std::span<const std::uint8_t> FindPictureResource(int resourceId);
// The picture of the id as a bitmap of the caller's own (its palette may be changed freely). The bytes are
// decoded once and copied for every later call while they stay what the id holds. Throws when no bytes are
// registered or they do not decode.
graphics::Bitmap DecodePictureResource(int resourceId);

} // namespace mervok::tarn::annotation
