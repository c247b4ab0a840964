// JPEG-LS frames of any content through the toolkit's JPEG-LS codec: decoded or refused, never a crash.
#include "common/TarnException.h"
#include "dicom/codec/JpegCodec.h"
#include "dicom/codec/JpegLsCodec.h"

#include <cstdint>
#include <span>

using namespace mervok::tarn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::span<const std::uint8_t> stream(data + 1, size - 1);
    if (auto header = ReadJpegFrameHeader(stream);
        header && static_cast<std::int64_t>(header->width) * header->height > (1 << 22))
        return 0;
    CPixelImage image;
    try {
        DecodeJpegLsFrame(stream, image, (data[0] & 1) != 0);
    } catch (const tarnexception_t&) {
    }
    return 0;
}
