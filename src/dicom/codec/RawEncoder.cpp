/*
 * Copies an image's samples into a byte vector without row padding, in one block when the rows are
 * already packed, otherwise row by row.
 */
#include "dicom/codec/FrameEncoders.h"

#include <cstring>

namespace mervok::tarn {

// The unnamed parameters mirror `lossless` and `quality` of imageToJPEGBuffer and have no effect.
void imageToRaw(std::vector<std::uint8_t>& bytes, const CPixelImage& image, bool, int)
{
    const std::size_t rowBytes =
        static_cast<std::size_t>(image.Width()) * image.Channels() * static_cast<std::size_t>(image.BytesPerSample());
    bytes.resize(rowBytes * static_cast<std::size_t>(image.Height()));
    if (image.Empty() || bytes.empty())
        return;
    if (image.Step() == rowBytes) {
        std::memcpy(bytes.data(), image.Data(), bytes.size());
        return;
    }
    for (int y = 0; y < image.Height(); ++y)
        std::memcpy(bytes.data() + rowBytes * static_cast<std::size_t>(y), image.Row(y), rowBytes);
}

} // namespace mervok::tarn
