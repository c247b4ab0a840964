// JPEG-LS frames (lossless and near-lossless) decoded in process by a library that reports damaged streams as
// errors.
#pragma once

#include "dicom/codec/PixelImage.h"

#include <cstdint>
#include <span>

namespace mervok::tarn {

// Decodes one JPEG-LS stream into `image` with the stream's size, component count and precision (rows packed,
// colour interleaved). Lossless and near-lossless streams decode alike: the stream itself says which it is.
// Throws tarnexception_t "failed to uncompress jpeg-ls image" when it cannot.
void DecodeJpegLsFrame(std::span<const std::uint8_t> stream, CPixelImage& image);

} // namespace mervok::tarn
