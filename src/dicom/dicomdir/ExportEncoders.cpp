#include "dicom/dicomdir/ExportEncoders.h"

#include "common/TarnException.h"

namespace mervok::tarn {

FrameEncoder RawFrameEncoder()
{
    return [](std::vector<std::uint8_t>& out, const CPixelImage& image) { out = image.PackedBytes(); };
}

FrameEncoder JpegLosslessFrameEncoder()
{
    return [](std::vector<std::uint8_t>&, const CPixelImage&) { TARN_THROW("failed to save JPEG image: no JPEG encoder"); };
}

FrameEncoder Jpeg2000LosslessFrameEncoder()
{
    return [](std::vector<std::uint8_t>&, const CPixelImage&) { TARN_THROW("failed to save J2K image: no JPEG 2000 encoder"); };
}

} // namespace mervok::tarn
