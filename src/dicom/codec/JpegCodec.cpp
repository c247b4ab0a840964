/*
 * Decodes and encodes single JPEG frames through the toolkit's IJG codecs. Decoding reads the
 * frame header first, sizes the image from it, completes a missing end-of-image marker, then runs
 * the codec class that fits the header's precision. Encoding checks the image's limits, packs
 * padded rows through imageToRaw and picks a codec by precision and by lossless or lossy. Both
 * directions share one parameter object and throw when a step fails.
 */
#include "dicom/codec/JpegCodec.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "dicom/codec/FrameEncoders.h"
#include "dicom/toolkit/Dictionary.h"
#include "dicom/toolkit/pch.h"

#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djdijg12.h>
#include <dcmtk/dcmjpeg/djdijg16.h>
#include <dcmtk/dcmjpeg/djdijg8.h>
#include <dcmtk/dcmjpeg/djeijg12.h>
#include <dcmtk/dcmjpeg/djeijg16.h>
#include <dcmtk/dcmjpeg/djeijg8.h>
#include <dcmtk/dcmjpeg/djutils.h>

#include <algorithm>
#include <memory>

namespace mervok::tarn {

namespace {

// C4, C8 and CC lie inside the C0 to CF range but start no frame: C4 defines Huffman tables, C8 is
// reserved and CC sets arithmetic conditioning. F7 is let through so that DecodeJpegLsFrame can
// use the same header reader.
bool IsStartOfFrame(int marker)
{
    return (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xF7;
}

// The toolkit reports the IJG library's warnings here; they are counted, not printed, so that a stream whose
// missing end we supplied can be told apart from one that was cut inside its scan data.
template <class Decoder>
class CCountingDecoder : public Decoder {
public:
    using Decoder::Decoder;
    // IJG gives warnings a negative level and trace messages zero or above. The method is const in
    // the base class, so the counter has to be mutable.
    void emitMessage(int level) const override
    {
        if (level < 0)
            ++warnings;
    }
    mutable int warnings = 0;
};

const DJCodecParameter& CodecParameters()
{
    // Colour is converted to RGB when the data set says YBR, as dcmdjpeg does by default; no UIDs are made.
    static const DJCodecParameter parameters(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_never, EPC_default);
    return parameters;
}

// `warnings` is made to point into the returned decoder, so it is valid only while that decoder
// lives. A precision of 10 takes the 12-bit codec, 13 the 16-bit one.
std::unique_ptr<DJDecoder> MakeDecoder(int precision, bool ybr, int*& warnings)
{
    const DJCodecParameter& cp = CodecParameters();
    if (precision <= 8) {
        auto decoder = std::make_unique<CCountingDecoder<DJDecompressIJG8Bit>>(cp, ybr);
        warnings = &decoder->warnings;
        return decoder;
    }
    if (precision <= 12) {
        auto decoder = std::make_unique<CCountingDecoder<DJDecompressIJG12Bit>>(cp, ybr);
        warnings = &decoder->warnings;
        return decoder;
    }
    auto decoder = std::make_unique<CCountingDecoder<DJDecompressIJG16Bit>>(cp, ybr);
    warnings = &decoder->warnings;
    return decoder;
}

[[noreturn]] void DecodeFailed(const OFCondition& cond)
{
    LogMessage("DEBUG: JPEG decoder: %s", cond.text());
    TARN_THROW("failed to uncompress jpeg image");
}

} // namespace

std::optional<JpegFrameHeader> ReadJpegFrameHeader(std::span<const std::uint8_t> s)
{
    if (s.size() < 4 || s[0] != 0xFF || s[1] != 0xD8)
        return std::nullopt;
    std::size_t pos = 2;
    while (pos + 1 < s.size()) {
        if (s[pos] != 0xFF) {
            ++pos; // stray bytes between segments are skipped, as IJG does
            continue;
        }
        const int marker = s[pos + 1];
        // FF may be repeated as fill before a marker; moving one byte on keeps the last FF as the
        // marker's prefix.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // These markers stand alone, with no length field; taking the next two bytes for a length
        // would jump to a wrong place.
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || pos + 4 > s.size())
            return std::nullopt;
        // The length is big-endian and counts its own two bytes but not the marker: 00 10 gives
        // 16, so the next segment starts 18 bytes on.
        const std::size_t length = static_cast<std::size_t>(s[pos + 2]) << 8 | s[pos + 3];
        if (IsStartOfFrame(marker)) {
            // Length, precision, height, width and component count take eight bytes; with the two
            // marker bytes that makes the ten needed here.
            if (length < 8 || pos + 10 > s.size())
                return std::nullopt;
            JpegFrameHeader header;
            header.marker = marker;
            header.precision = s[pos + 4];
            header.height = s[pos + 5] << 8 | s[pos + 6];
            header.width = s[pos + 7] << 8 | s[pos + 8];
            header.components = s[pos + 9];
            return header;
        }
        if (length < 2)
            return std::nullopt;
        pos += 2 + length;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> jpegEoiFeeder(std::span<const std::uint8_t> s)
{
    std::size_t end = s.size();
    // The padded ending has to be accepted by a test of its own: FF D9 00 would fail both tests
    // below and get a second marker.
    if (end >= 3 && s[end - 1] == 0x00 && s[end - 3] == 0xFF && s[end - 2] == 0xD9)
        return {};
    if (end >= 2 && s[end - 2] == 0xFF && s[end - 1] == 0xD9)
        return {};
    if (end >= 1 && s[end - 1] == 0xFF)
        return {0xD9};
    return {0xFF, 0xD9};
}

void DecodeJpegFrame(std::span<const std::uint8_t> stream, CPixelImage& image, bool ybr, bool isSigned)
{
    InitDicomToolkit();
    const auto header = ReadJpegFrameHeader(stream);
    if (!header || header->marker == 0xF7 || header->precision < 2 || header->precision > 16 || header->width == 0 ||
        header->height == 0 || (header->components != 1 && header->components != 3))
        TARN_THROW("failed to uncompress jpeg image");
    if (stream.size() > 0xFFFFFFFFu ||
        !image.Alloc(header->width, header->height, header->components, header->precision))
        TARN_THROW("failed to uncompress jpeg image");
    // A stream that lacks its end-of-image marker gets it before decoding starts (one buffer, so the codec
    // never resumes on a second one). Warnings then mean the scan data itself was cut short, which would leave
    // part of the image grey, so such a frame fails instead.
    const std::vector<std::uint8_t> tail = jpegEoiFeeder(stream);
    // `stream` may be pointed at this buffer below, so it has to outlive the decode call.
    std::vector<std::uint8_t> completed;
    if (!tail.empty()) {
        completed.reserve(stream.size() + tail.size());
        completed.assign(stream.begin(), stream.end());
        completed.insert(completed.end(), tail.begin(), tail.end());
        stream = completed;
    }
    int* warnings = nullptr;
    std::unique_ptr<DJDecoder> decoder = MakeDecoder(header->precision, ybr, warnings);
    OFCondition cond = decoder->init();
    if (cond.bad())
        DecodeFailed(cond);
    const auto outputSize = static_cast<Uint32>(image.ByteSize());
    // The codec reads the stream and never writes to it.
    auto* input = const_cast<Uint8*>(stream.data());
    cond = decoder->decode(input, static_cast<Uint32>(stream.size()), image.Data(), outputSize, isSigned);
    // Suspension means the codec ran out of input and waits for another buffer, which it never
    // gets here. Warnings fail a frame only when the end marker was supplied above; a stream that
    // came with its own marker still decodes despite them.
    if (cond == EJ_Suspension || (cond.good() && !tail.empty() && *warnings > 0))
        TARN_THROW("failed to uncompress jpeg image");
    if (cond.bad())
        DecodeFailed(cond);
    switch (decoder->getDecompressedColorModel()) {
    case EPI_RGB:
        image.SetColor(ColorModel::RGB);
        break;
    case EPI_Monochrome2:
        image.SetColor(ColorModel::Grey);
        break;
    default:
        break;
    }
    image.SetSampling(Sampling::S444);
}

void imageToJPEGBuffer(std::vector<std::uint8_t>& bytes, const CPixelImage& image, bool lossless, int quality)
{
    InitDicomToolkit();
    const int channels = image.Channels();
    const int precision = image.Precision();
    // Width and height are cast to 16 bits for the codec, so larger values must stop here. Lossy
    // coding ends at 12 bits; 13 to 16 bits can only be saved lossless.
    if (image.Empty() || (channels != 1 && channels != 3) || image.Width() > 65535 || image.Height() > 65535 ||
        precision < 1 || precision > 16 || (!lossless && precision > 12))
        TARN_THROW("failed to save JPEG image");
    const DJCodecParameter& cp = CodecParameters();
    const auto q = static_cast<Uint8>(std::clamp(quality, 1, 100));
    std::unique_ptr<DJEncoder> encoder;
    // Lossless uses predictor 1 with point transform 0, so no low bits are shifted away. The first
    // branch of each choice is converted to the base pointer because the two codec classes share
    // no other type.
    if (lossless)
        encoder = precision <= 8
                      ? std::unique_ptr<DJEncoder>(std::make_unique<DJCompressIJG8Bit>(cp, EJM_lossless, 1, 0))
                      : std::make_unique<DJCompressIJG16Bit>(cp, EJM_lossless, 1, 0);
    else
        encoder = precision <= 8 ? std::unique_ptr<DJEncoder>(std::make_unique<DJCompressIJG8Bit>(cp, EJM_baseline, q))
                                 : std::make_unique<DJCompressIJG12Bit>(cp, EJM_sequential, q);

    // The codec wants packed rows and does not change them.
    std::vector<std::uint8_t> packed;
    const std::uint8_t* pixels = image.Data();
    const std::size_t rowBytes = static_cast<std::size_t>(image.Width()) * channels * image.BytesPerSample();
    // Rows padded for alignment must be packed first: 5 RGB pixels of 8 bits take 15 bytes, but an
    // aligned step is 16.
    if (image.Step() != rowBytes) {
        imageToRaw(packed, image, lossless, quality);
        pixels = packed.data();
    }
    const EP_Interpretation colour = channels == 3 ? EPI_RGB : EPI_Monochrome2;
    Uint8* encoded = nullptr;
    Uint32 length = 0;
    OFCondition cond;
    if (image.BytesPerSample() == 2)
        cond = encoder->encode(static_cast<Uint16>(image.Width()), static_cast<Uint16>(image.Height()), colour,
                               static_cast<Uint16>(channels),
                               reinterpret_cast<Uint16*>(const_cast<std::uint8_t*>(pixels)), encoded, length);
    else
        cond = encoder->encode(static_cast<Uint16>(image.Width()), static_cast<Uint16>(image.Height()), colour,
                               static_cast<Uint16>(channels), const_cast<std::uint8_t*>(pixels), encoded, length);
    // Ownership is taken before the result is checked, so the throw below also frees the buffer.
    std::unique_ptr<Uint8[]> owned(encoded);
    if (cond.bad() || encoded == nullptr || length == 0) {
        LogMessage("DEBUG: JPEG encoder: %s", cond.text());
        TARN_THROW("failed to save JPEG image");
    }
    bytes.assign(encoded, encoded + length);
    // Encapsulated DICOM frames need an even length: 1001 bytes become 1002. jpegEoiFeeder accepts
    // this zero after the end marker.
    if (bytes.size() % 2 != 0)
        bytes.push_back(0);
}

} // namespace mervok::tarn
