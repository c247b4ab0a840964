// The place where decoders of compressed frames (JPEG, JPEG-LS, JPEG 2000) plug into the pixel data.
#pragma once

#include "dicom/codec/PixelImage.h"
#include "dicom/pixel/ImageInfo.h"
#include "dicom/pixel/PixelData.h"

#include <cstdint>
#include <span>
#include <string>

namespace mervok::tarn {

// Decodes one JPEG, JPEG-LS or JPEG 2000 frame into `image` (rows packed) and brings `info` in line, or throws
// tarnexception_t with the decoder's text. A frame whose size or sample count differs from the image
// description fails before it is decoded, so no file is ever written with pixels that do not fit its header.
void DecodeCompressedFrame(const std::string& transferSyntax, std::span<const std::uint8_t> frame, CPixelImage& image,
                           dcm_image_info_t& info, dcm_pixdata_t::J2KDECODER decoder);

} // namespace mervok::tarn
