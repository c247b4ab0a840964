// JPEG-LS frames of any content through the JPEG-LS decoder: decoded to the size their header gives, or refused
// with the frame's error; never a crash.
#include "common/TarnException.h"
#include "dicom/codec/JpegCodec.h"
#include "dicom/codec/JpegLsCodec.h"

#include <cstdint>
#include <cstdlib>
#include <span>

using namespace mervok::tarn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> stream(data, size);
    const auto header = ReadJpegFrameHeader(stream);
    if (header && static_cast<std::int64_t>(header->width) * header->height > (1 << 22))
        return 0;
    CPixelImage image;
    try {
        DecodeJpegLsFrame(stream, image);
    } catch (const tarnexception_t&) {
        return 0;
    }
    // A decoded frame is exactly what its header describes, rows packed.
    const std::size_t bytes = header->precision > 8 ? 2 : 1;
    if (image.Width() != header->width || image.Height() != header->height || image.Channels() != header->components ||
        image.Precision() != header->precision ||
        image.ByteSize() != static_cast<std::size_t>(header->width) * header->height * header->components * bytes)
        std::abort();
    return 0;
}
