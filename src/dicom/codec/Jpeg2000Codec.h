// JPEG 2000 frames through OpenJPEG: raw code streams and JP2 files, told apart by their first bytes.
#pragma once

#include "dicom/codec/PixelImage.h"

#include <cstdint>
#include <span>

namespace mervok::tarn {

// Decodes one JPEG 2000 frame into `image` (rows packed). Throws tarnexception_t with
// "unable to recognize jpeg2000 codec (opj)" for a frame that is neither a JP2 file nor a code stream, with the
// name of the OpenJPEG step that failed ("opj_setup_decoder", "opj_read_header", "opj_set_decode_area",
// "opj_decode"), or with "invalid number of components", "non equal components" or "invalid precision" for
// images this program does not take.
void OPJDecodeJPEG2000(std::span<const std::uint8_t> frame, CPixelImage& image);

} // namespace mervok::tarn
