// JPEG frames of any content through the IJG decoders: decoded or refused with the decoder's text, never a
// crash, a hang or a read or write outside the buffers.
#include "common/TarnException.h"
#include "dicom/codec/JpegCodec.h"

#include <cstdint>
#include <span>

using namespace mervok::tarn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::span<const std::uint8_t> stream(data + 1, size - 1);
    // Sizes the pixel data would check against the data set first; here they only bound the memory a run takes.
    if (auto header = ReadJpegFrameHeader(stream);
        header && static_cast<std::int64_t>(header->width) * header->height > (1 << 22))
        return 0;
    CPixelImage image;
    try {
        DecodeJpegFrame(stream, image, (data[0] & 1) != 0, (data[0] & 2) != 0);
    } catch (const tarnexception_t&) {
    }
    return 0;
}
