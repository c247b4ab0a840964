/*
 * Supplies the callables that turn an image into a frame's bytes. The raw one replaces the output
 * with the image's packed samples; the two lossless ones throw when called, not when they are
 * obtained.
 */
#include "dicom/dicomdir/FrameEncoders.h"

#include "common/TarnException.h"

namespace mervok::tarn {

FrameEncoder RawFrameEncoder()
{
    return [](std::vector<std::uint8_t>& out, CPixelImage& image) { out = image.PackedBytes(); };
}

FrameEncoder JpegLosslessFrameEncoder()
{
    return [](std::vector<std::uint8_t>&, CPixelImage&) { TARN_THROW("failed to save JPEG image: no JPEG encoder"); };
}

FrameEncoder Jpeg2000LosslessFrameEncoder()
{
    return [](std::vector<std::uint8_t>&, CPixelImage&) { TARN_THROW("failed to save J2K image: no JPEG 2000 encoder"); };
}

} // namespace mervok::tarn
