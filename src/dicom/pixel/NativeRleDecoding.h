// Decoding of one frame of native (uncompressed) or RLE pixel data into the image container.
#pragma once

#include "dicom/codec/PixelImage.h"
#include "dicom/pixel/ImageInfo.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mervok::tarn {

// Native frame bytes into `image`: colour conversion of YBR_FULL and YBR_FULL_422, planar to interleaved,
// byte swapping of big-endian samples, extraction of the overlays given and masking (or clamping) of the bits
// above Bits Stored. May change info.photometric, info.planar and info.planarConfiguration. Throws
// tarnexception_t on a geometry it cannot decode or a frame shorter than the geometry needs. The frame may lie
// in the container's own buffer, already allocated with this geometry: it is then decoded in place.
void readImageRAW(std::span<const std::uint8_t> frame, dcm_image_info_t& info, CPixelImage& image,
                  dcm_pixdata_overlay_list& overlays, bool bigEndian, const pixel_filter_t& filter);

// One RLE frame into `image`, which must already be allocated with the frame's geometry (8 or 16 bits per
// sample). Gives 0 on success and a non-zero code for a header or segment it refuses.
int decodeRLE(std::span<const std::uint8_t> frame, CPixelImage& image);

// Bytes the native form of one frame of this geometry takes (0 for a geometry that cannot be decoded).
std::uint64_t NativeFrameSize(const dcm_image_info_t& info);
// Throws tarnexception_t for a geometry no decoder here handles: sizes, Bits Allocated, 4:2:2 with odd columns.
void CheckDecodableGeometry(const dcm_image_info_t& info);
// Unsigned 16-bit samples held to their low `bitsStored` bits: the bits above cleared, or with `clamp` each value
// above the largest storable one lowered to it.
void KeepStoredBits(std::uint16_t* samples, std::size_t count, int bitsStored, bool clamp);
// YBR_FULL to RGB in place over interleaved 8-bit triples.
void ConvertYbrFullToRgb(std::uint8_t* pixels, std::size_t pixelCount);

} // namespace mervok::tarn
