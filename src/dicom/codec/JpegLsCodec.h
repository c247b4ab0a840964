// JPEG-LS frames (lossless and near-lossless) decoded through the toolkit's JPEG-LS codec.
#pragma once

#include "dicom/codec/PixelImage.h"

#include <cstdint>
#include <span>

namespace mervok::tarn {

// Decodes one JPEG-LS stream into `image` with the stream's size, component count and precision (rows packed,
// colour interleaved). Throws tarnexception_t "failed to uncompress jpeg-ls image" when it cannot.
void DecodeJpegLsFrame(std::span<const std::uint8_t> stream, CPixelImage& image, bool nearLossless);

} // namespace mervok::tarn
