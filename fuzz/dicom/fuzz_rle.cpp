// RLE frames of any content against a container of a geometry from the input: refused or decoded, never
// written or read outside the buffers.
#include "dicom/pixel/NativeRleDecoding.h"

#include <cstdint>
#include <span>

using namespace mervok::tarn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    CPixelImage image;
    int width = 1 + data[0] % 64, height = 1 + data[1] % 64;
    int channels = (data[2] & 1) ? 3 : 1;
    int precision = (data[2] & 2) ? 16 : 8;
    if (!image.Alloc(width, height, channels, precision))
        return 0;
    decodeRLE(std::span<const std::uint8_t>(data + 3, size - 3), image);
    return 0;
}
