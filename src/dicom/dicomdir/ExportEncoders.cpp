#include "dicom/dicomdir/ExportEncoders.h"

#include "dicom/codec/FrameEncoders.h"

namespace mervok::tarn {

// The export asks for lossless output; the quality values go with that request to the codecs (JPEG ignores its
// quality when lossless, the JPEG 2000 encoder codes reversibly whatever it is).
FrameEncoder RawFrameEncoder()
{
    return [](std::vector<std::uint8_t>& out, const CPixelImage& image) { imageToRaw(out, image, true, 0); };
}

FrameEncoder JpegLosslessFrameEncoder()
{
    return [](std::vector<std::uint8_t>& out, const CPixelImage& image) { imageToJPEGBuffer(out, image, true, 75); };
}

FrameEncoder Jpeg2000LosslessFrameEncoder()
{
    return
        [](std::vector<std::uint8_t>& out, const CPixelImage& image) { imageToJpeg2000Buffer(out, image, true, 22); };
}

} // namespace mervok::tarn
