#include "dicom/codec/JpegLsCodec.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "dicom/codec/JpegCodec.h"

#include <charls/charls.h>

#include <memory>
#include <vector>

namespace mervok::tarn {

namespace {

struct DecoderDeleter {
    void operator()(charls_jpegls_decoder* decoder) const { charls_jpegls_decoder_destroy(decoder); }
};

// The library's own reason goes to the log; the frame fails with the one text callers know.
void Check(charls_jpegls_errc error)
{
    if (error == charls_jpegls_errc::success)
        return;
    LogMessage("WARNING: JPEG-LS stream refused: %s", charls_get_error_message(error));
    TARN_THROW("failed to uncompress jpeg-ls image");
}

} // namespace

void DecodeJpegLsFrame(std::span<const std::uint8_t> stream, CPixelImage& image)
{
    const auto header = ReadJpegFrameHeader(stream);
    if (!header || header->marker != 0xF7 || header->precision < 2 || header->precision > 16 || header->width == 0 ||
        header->height == 0 || (header->components != 1 && header->components != 3) ||
        !image.Alloc(header->width, header->height, header->components, header->precision))
        TARN_THROW("failed to uncompress jpeg-ls image");

    std::unique_ptr<charls_jpegls_decoder, DecoderDeleter> decoder(charls_jpegls_decoder_create());
    if (!decoder)
        TARN_THROW("failed to uncompress jpeg-ls image");
    Check(charls_jpegls_decoder_set_source_buffer(decoder.get(), stream.data(), stream.size()));
    Check(charls_jpegls_decoder_read_header(decoder.get()));
    charls_frame_info frame{};
    charls_interleave_mode interleave{};
    Check(charls_jpegls_decoder_get_frame_info(decoder.get(), &frame));
    Check(charls_jpegls_decoder_get_interleave_mode(decoder.get(), &interleave));
    // The image was sized from our own reading of the frame header: the decoder must agree with it.
    if (frame.width != static_cast<std::uint32_t>(header->width) ||
        frame.height != static_cast<std::uint32_t>(header->height) || frame.component_count != header->components ||
        frame.bits_per_sample != header->precision)
        TARN_THROW("failed to uncompress jpeg-ls image");

    if (header->components == 1 || interleave != charls_interleave_mode::none) {
        Check(charls_jpegls_decoder_decode_to_buffer(decoder.get(), image.Data(), image.ByteSize(),
                                                     static_cast<std::uint32_t>(image.Step())));
    } else {
        // A stream coded component by component comes out plane after plane.
        std::vector<std::uint8_t> planes(image.ByteSize());
        Check(charls_jpegls_decoder_decode_to_buffer(decoder.get(), planes.data(), planes.size(), 0));
        InterleavePlanes(planes.data(), image.Data(), static_cast<std::size_t>(image.Width()) * image.Height(),
                         image.Channels(), image.BytesPerSample());
    }
    image.SetColor(header->components == 3 ? ColorModel::RGB : ColorModel::Grey);
    image.SetSampling(Sampling::S444);
}

} // namespace mervok::tarn
