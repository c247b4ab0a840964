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

// The stream's last bytes are a marker (its end of image, perhaps followed by the zero byte that pads an odd
// frame to an even length).
bool EndsWithMarker(std::span<const std::uint8_t> stream)
{
    if (!stream.empty() && stream.back() == 0)
        stream = stream.first(stream.size() - 1);
    return stream.size() >= 2 && stream[stream.size() - 2] == 0xFF && stream.back() >= 0x80;
}

} // namespace

void DecodeJpegLsFrame(std::span<const std::uint8_t> stream, CPixelImage& image)
{
    const auto header = ReadJpegFrameHeader(stream);
    if (!header || header->marker != 0xF7 || header->precision < 2 || header->precision > 16 || header->width == 0 ||
        header->height == 0 || (header->components != 1 && header->components != 3) ||
        !image.Alloc(header->width, header->height, header->components, header->precision))
        TARN_THROW("failed to uncompress jpeg-ls image");

    // The library's bit reader stops at a marker, but at the bare end of its buffer it goes on reading zero bits:
    // a scan cut short without its end marker then keeps a core busy for many seconds, however small the frame,
    // before it fails. A stream that does not end with a marker is decoded from a copy that does, so a damaged
    // scan runs into a marker as soon as its bytes run out and fails at once.
    std::vector<std::uint8_t> terminated;
    if (!EndsWithMarker(stream)) {
        terminated.reserve(stream.size() + 2);
        terminated.assign(stream.begin(), stream.end());
        terminated.insert(terminated.end(), {0xFF, 0xD9});
        stream = terminated;
    }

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
