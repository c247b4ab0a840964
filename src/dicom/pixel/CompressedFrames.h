// The place where decoders of compressed frames (JPEG, JPEG 2000) plug into the pixel data.
#pragma once

#include "dicom/codec/PixelImage.h"
#include "dicom/pixel/ImageInfo.h"
#include "dicom/pixel/PixelData.h"

#include <cstdint>
#include <span>
#include <string>

namespace mervok::tarn {

// Decodes one JPEG or JPEG 2000 frame into `image` and brings `info` in line, or throws tarnexception_t.
// No compressed codec is built in yet: every such frame fails with "unsupported type [<transfer syntax>]".
void DecodeCompressedFrame(const std::string& transferSyntax, std::span<const std::uint8_t> frame, CPixelImage& image,
                           dcm_image_info_t& info, dcm_pixdata_t::J2KDECODER decoder);

} // namespace mervok::tarn
