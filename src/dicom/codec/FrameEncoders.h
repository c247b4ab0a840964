// The encoders that turn a decoded image into the bytes of a new frame: native samples, JPEG and JPEG 2000.
// All three share one shape (bytes out, image, lossless flag, quality), so a caller can hold any of them, with
// the last two arguments bound, as one callable.
#pragma once

#include "dicom/codec/PixelImage.h"

#include <cstdint>
#include <vector>

namespace mervok::tarn {

// The image's samples as native little-endian bytes, rows packed whatever the image's row step.
// The flag and the quality are ignored.
void imageToRaw(std::vector<std::uint8_t>& bytes, const CPixelImage& image, bool lossless, int quality);

// One JPEG stream: lossless process 14 with first-order prediction (selection value 1) when `lossless` is set,
// else baseline (8 bits or fewer) or extended (up to 12 bits) with `quality` (1 to 100). The result is padded to
// an even length. Throws tarnexception_t "failed to save JPEG image" when the image cannot be encoded.
void imageToJPEGBuffer(std::vector<std::uint8_t>& bytes, const CPixelImage& image, bool lossless, int quality);

// One JPEG 2000 code stream (no JP2 wrapper): reversible 5/3 wavelet when `lossless` is set, else irreversible
// 9/7 at a compression ratio of 100 / `quality`. Colour is coded without a component transform, so the
// photometric interpretation stays RGB. Padded to an even length. Throws tarnexception_t
// "failed to save J2K image" when the image cannot be encoded.
void imageToJpeg2000Buffer(std::vector<std::uint8_t>& bytes, const CPixelImage& image, bool lossless, int quality);

} // namespace mervok::tarn
