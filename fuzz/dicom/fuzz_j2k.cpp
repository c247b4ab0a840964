// JPEG 2000 frames (code streams and JP2 files) of any content through OpenJPEG: decoded or refused with a
// text, never a crash or a read or write outside the buffers.
#include "common/TarnException.h"
#include "dicom/codec/Jpeg2000Codec.h"

#include <cstdint>
#include <span>

using namespace mervok::tarn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CPixelImage image;
    try {
        OPJDecodeJPEG2000(std::span<const std::uint8_t>(data, size), image);
    } catch (const tarnexception_t&) {
    }
    return 0;
}
