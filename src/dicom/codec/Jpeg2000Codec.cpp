/*
 * Converts between JPEG 2000 bytes and CPixelImage through OpenJPEG, entirely in memory. For
 * decoding, OPJDecodeJPEG2000 picks the codec from the first bytes, wraps the frame in a read
 * stream and lets opj_decode_image check the header, decode and interleave the samples. For
 * encoding, imageToJpeg2000Buffer splits the image into one plane per channel and compresses it
 * into a vector that grows through the write callbacks. OpenJPEG reaches the bytes only through
 * those callbacks, whose user data is a reader or writer on the calling function's stack. Failures
 * leave as exceptions, and smart pointers free the OpenJPEG objects on the way out.
 */
#include "dicom/codec/Jpeg2000Codec.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "dicom/codec/FrameEncoders.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace mervok::tarn {

namespace {

// This deleter and the two below let unique_ptr own OpenJPEG's C objects, so a throw at any step
// releases what was created before it.
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

// OpenJPEG's messages go to the log at debug level; the failing step is what the caller reports.
void LogOpenJpegMessage(const char* text, void*)
{
    std::string line(text != nullptr ? text : "");
    // The trailing line breaks that OpenJPEG puts in its messages are cut off; a null text has
    // become an empty line above.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    LogMessage("DEBUG: OpenJPEG: %s", line.c_str());
}
void IgnoreOpenJpegMessage(const char*, void*) {}

// Must run before the codec is set up, so that errors from the setup itself are logged too.
// Warnings and information messages are dropped.
void InstallHandlers(opj_codec_t* codec)
{
    opj_set_error_handler(codec, LogOpenJpegMessage, nullptr);
    opj_set_warning_handler(codec, IgnoreOpenJpegMessage, nullptr);
    opj_set_info_handler(codec, IgnoreOpenJpegMessage, nullptr);
}

// A read stream over the frame's bytes, following OpenJPEG's stream contract: reads give (size_t)-1 at the
// end, skips give the bytes skipped or -1, seeks give true when the position is inside the bytes.
struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    // Stays between 0 and size: each callback keeps it there, and the subtraction size - position
    // would wrap round otherwise.
    std::size_t position;
};

OPJ_SIZE_T ReadBytes(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* reader = static_cast<MemoryReader*>(user);
    const std::size_t left = reader->size - reader->position;
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    // Near the end a read is shortened rather than refused: with 10 bytes left and 64 asked for,
    // it copies 10 and returns 10, and the next read reports the end.
    const std::size_t n = std::min<std::size_t>(count, left);
    std::memcpy(buffer, reader->data + reader->position, n);
    reader->position += n;
    return n;
}

OPJ_OFF_T SkipRead(OPJ_OFF_T count, void* user)
{
    auto* reader = static_cast<MemoryReader*>(user);
    if (count < 0) {
        // A step back beyond the first byte is refused and leaves the position as it was.
        if (static_cast<std::size_t>(-count) > reader->position)
            return -1;
        reader->position -= static_cast<std::size_t>(-count);
        return count;
    }
    // A forward skip stops at the end and reports the shorter distance: at position 90 of 100, a
    // skip of 20 moves by 10 and returns 10.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), reader->size - reader->position);
    reader->position += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL SeekRead(OPJ_OFF_T offset, void* user)
{
    auto* reader = static_cast<MemoryReader*>(user);
    // An offset equal to the size is accepted; the next read then reports the end.
    if (offset < 0 || static_cast<std::uint64_t>(offset) > reader->size)
        return OPJ_FALSE;
    reader->position = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

// A growing write stream: no fixed capacity limits the size of what is encoded.
struct MemoryWriter {
    // Belongs to the caller of the encoder; the writer only resizes and fills it.
    std::vector<std::uint8_t>* bytes;
    std::size_t position;
};

OPJ_SIZE_T WriteBytes(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* writer = static_cast<MemoryWriter*>(user);
    // The vector grows only by the part that passes its end. With 10 bytes, position 8 and a count
    // of 4, it grows to 12, and bytes 8 and 9 are overwritten, which is what makes rewriting after
    // a seek back work.
    if (writer->position + count > writer->bytes->size())
        writer->bytes->resize(writer->position + count);
    std::memcpy(writer->bytes->data() + writer->position, buffer, count);
    writer->position += count;
    return count;
}

OPJ_OFF_T SkipWrite(OPJ_OFF_T count, void* user)
{
    auto* writer = static_cast<MemoryWriter*>(user);
    if (count < 0 && static_cast<std::size_t>(-count) > writer->position)
        return -1;
    writer->position = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(writer->position) + count);
    // Skipping past the end grows the vector, and resize fills the gap with zeros. Skipping back
    // never shortens it.
    if (writer->position > writer->bytes->size())
        writer->bytes->resize(writer->position);
    return count;
}

OPJ_BOOL SeekWrite(OPJ_OFF_T offset, void* user)
{
    auto* writer = static_cast<MemoryWriter*>(user);
    if (offset < 0)
        return OPJ_FALSE;
    writer->position = static_cast<std::size_t>(offset);
    if (writer->position > writer->bytes->size())
        writer->bytes->resize(writer->position);
    return OPJ_TRUE;
}

// Copies one OpenJPEG plane of 32-bit samples into its channel of the interleaved image. With 3
// channels, pixel 2 of channel 1 lands at index 2 * 3 + 1 = 7. The cast keeps the low bits, so -5
// stored as 16 bits becomes 0xFFFB, which reads as -5 again when the format is Signed. The plane
// must be at least as wide and high as the image.
template <typename Sample>
void Narrow(const opj_image_comp_t& comp, CPixelImage& image, int channel)
{
    const int channels = image.Channels();
    for (int y = 0; y < image.Height(); ++y) {
        auto* row = reinterpret_cast<Sample*>(image.Row(y));
        const OPJ_INT32* source = comp.data + static_cast<std::size_t>(y) * comp.w;
        for (int x = 0; x < image.Width(); ++x)
            row[static_cast<std::size_t>(x) * channels + channel] = static_cast<Sample>(source[x]);
    }
}

} // namespace

// Decodes with a codec of the given format from `stream` into `image`; throws with the failing step's name.
bool opj_decode_image(OPJ_CODEC_FORMAT format, opj_stream_t* stream, CPixelImage& image)
{
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    CodecPtr codec(opj_create_decompress(format));
    if (!codec)
        TARN_THROW("opj_setup_decoder");
    InstallHandlers(codec.get());
    if (!opj_setup_decoder(codec.get(), &parameters))
        TARN_THROW("opj_setup_decoder");
    opj_image_t* header = nullptr;
    if (!opj_read_header(stream, codec.get(), &header)) {
        // A failed read may still have handed back an image that no smart pointer owns yet, so it
        // is freed by hand.
        opj_image_destroy(header);
        TARN_THROW("opj_read_header");
    }
    ImagePtr decoded(header);
    // DICOM images have at most 65535 rows and columns; a header asking for more is refused before OpenJPEG
    // allocates anything for it.
    const std::uint64_t width = decoded->x1 > decoded->x0 ? decoded->x1 - decoded->x0 : 0;
    // The comparison comes first because the coordinates are unsigned: an end before its start
    // would wrap to a huge size instead of giving 0.
    const std::uint64_t height = decoded->y1 > decoded->y0 ? decoded->y1 - decoded->y0 : 0;
    // Sizes are held in 64 bits so the product cannot overflow. Each side may pass on its own
    // while the total is refused: 16384 x 16384 with one component is exactly 2^28 and accepted,
    // with three components it is too large.
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || decoded->numcomps > 4 ||
        width * height * decoded->numcomps > (1ull << 28))
        TARN_THROW("opj_read_header");
    // Four zeros ask OpenJPEG for the whole image.
    if (!opj_set_decode_area(codec.get(), decoded.get(), 0, 0, 0, 0))
        TARN_THROW("opj_set_decode_area");
    if (!opj_decode(codec.get(), stream, decoded.get()) || !opj_end_decompress(codec.get(), stream))
        TARN_THROW("opj_decode");

    const opj_image_t& img = *decoded;
    if (img.numcomps == 0 || img.comps == nullptr)
        TARN_THROW("invalid number of components");
    const opj_image_comp_t& first = img.comps[0];
    const int precision = static_cast<int>(first.prec);
    const int components = static_cast<int>(img.numcomps);
    for (int c = 0; c < components; ++c)
        if (img.comps[c].data == nullptr)
            TARN_THROW("opj_decode");
    // Up to 8 bits, one or three components are accepted; from 9 to 16 bits, only one. Three
    // components must agree in sampling, size and precision, because Narrow reads all planes with
    // the image's single width and height.
    if (precision >= 1 && precision <= 8) {
        if (components == 3) {
            for (int c = 1; c < 3; ++c)
                if (img.comps[c].dx != first.dx || img.comps[c].dy != first.dy || img.comps[c].prec != first.prec ||
                    img.comps[c].w != first.w || img.comps[c].h != first.h)
                    TARN_THROW("non equal components");
        } else if (components != 1) {
            TARN_THROW("invalid number of components");
        }
    } else if (precision >= 9 && precision <= 16) {
        if (components != 1)
            TARN_THROW("invalid number of components");
    } else {
        TARN_THROW("invalid precision");
    }
    // The size comes from the first component, not from the header's grid: a grid 512 wide with a
    // horizontal step of 2 holds only 256 samples per row.
    if (first.w == 0 || first.h == 0 || first.w > 65535 || first.h > 65535 ||
        !image.Alloc(static_cast<int>(first.w), static_cast<int>(first.h), components, precision))
        TARN_THROW("opj_decode");
    // Rows packed: every reader of the container takes its rows as width x channels x bytes per sample.
    for (int c = 0; c < components; ++c) {
        if (precision <= 8)
            Narrow<std::uint8_t>(img.comps[c], image, c);
        else
            Narrow<std::uint16_t>(img.comps[c], image, c);
    }
    image.SetColor(components == 3 ? ColorModel::RGB : ColorModel::Grey);
    image.SetSampling(Sampling::S444);
    image.SetFormat(precision > 8 && first.sgnd ? SampleFormat::Signed : SampleFormat::Unsigned);
    return true;
}

// Each signature test checks the frame's length before comparing, so a frame shorter than four
// bytes reaches the throw without being read.
void OPJDecodeJPEG2000(std::span<const std::uint8_t> frame, CPixelImage& image)
{
    static constexpr std::uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                                       0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    static constexpr std::uint8_t kJp2Short[4] = {0x0D, 0x0A, 0x87, 0x0A};
    static constexpr std::uint8_t kCodeStream[4] = {0xFF, 0x4F, 0xFF, 0x51};
    OPJ_CODEC_FORMAT format;
    if ((frame.size() >= 12 && std::memcmp(frame.data(), kJp2Signature, 12) == 0) ||
        (frame.size() >= 4 && std::memcmp(frame.data(), kJp2Short, 4) == 0))
        format = OPJ_CODEC_JP2;
    else if (frame.size() >= 4 && std::memcmp(frame.data(), kCodeStream, 4) == 0)
        format = OPJ_CODEC_J2K;
    else
        TARN_THROW("unable to recognize jpeg2000 codec (opj)");

    // The reader is declared before the stream that points to it, so it is destroyed after it. The
    // null argument below means OpenJPEG does not free it.
    MemoryReader reader{frame.data(), frame.size(), 0};
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream)
        TARN_THROW("failed to uncompress jpeg2000 (opj)");
    opj_stream_set_user_data(stream.get(), &reader, nullptr);
    // OpenJPEG works out from this length how many bytes remain; the callbacks do not tell it.
    opj_stream_set_user_data_length(stream.get(), frame.size());
    opj_stream_set_read_function(stream.get(), ReadBytes);
    opj_stream_set_skip_function(stream.get(), SkipRead);
    opj_stream_set_seek_function(stream.get(), SeekRead);
    if (!opj_decode_image(format, stream.get(), image))
        TARN_THROW("failed to uncompress jpeg2000 (opj)");
}

// Refuses unsuitable images before touching `bytes`. A failure after the vector is cleared can
// leave it with part of a stream, so its content counts only when the function returns normally.
void imageToJpeg2000Buffer(std::vector<std::uint8_t>& bytes, const CPixelImage& image, bool lossless, int quality)
{
    const int channels = image.Channels();
    const int precision = image.Precision();
    if (image.Empty() || (channels != 1 && channels != 3) || precision < 1 || precision > 16)
        TARN_THROW("failed to save J2K image");
    const bool isSigned = image.Format() == SampleFormat::Signed;
    std::vector<opj_image_cmptparm_t> parameters(static_cast<std::size_t>(channels));
    for (auto& p : parameters) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(image.Width());
        p.h = static_cast<OPJ_UINT32>(image.Height());
        p.prec = static_cast<OPJ_UINT32>(precision);
        p.sgnd = isSigned ? 1 : 0;
    }
    ImagePtr source(opj_image_create(static_cast<OPJ_UINT32>(channels), parameters.data(),
                                     channels == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
    if (!source)
        TARN_THROW("failed to save J2K image");
    // Creating the image set up only the components; the grid that encloses them has to be filled
    // in here.
    source->x0 = source->y0 = 0;
    source->x1 = static_cast<OPJ_UINT32>(image.Width());
    source->y1 = static_cast<OPJ_UINT32>(image.Height());
    // Fills each plane row by row without gaps, going through image.Row so that padding at the end
    // of a row is left out.
    for (int c = 0; c < channels; ++c) {
        OPJ_INT32* out = source->comps[c].data;
        for (int y = 0; y < image.Height(); ++y) {
            const std::uint8_t* row = image.Row(y);
            for (int x = 0; x < image.Width(); ++x) {
                const std::size_t i = static_cast<std::size_t>(x) * channels + c;
                // Signed samples are widened with their sign: the byte 0xFB becomes -5, while an
                // unsigned one becomes 251. Samples above 8 bits take two bytes each, and memcpy
                // reads them without relying on the row's alignment.
                if (precision <= 8) {
                    *out++ = isSigned ? static_cast<std::int8_t>(row[i]) : row[i];
                } else {
                    std::uint16_t v;
                    std::memcpy(&v, row + 2 * i, 2);
                    *out++ = isSigned ? static_cast<std::int16_t>(v) : v;
                }
            }
        }
    }

    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.tcp_numlayers = 1;
    cp.cp_disto_alloc = 1;
    cp.tcp_mct = 0; // no component transform: the data set keeps calling the colour RGB
    if (lossless) {
        cp.irreversible = 0;
        // A rate of 0 sets no size limit, so nothing is cut away from the reversible coding.
        cp.tcp_rates[0] = 0;
    } else {
        cp.irreversible = 1;
        // The rate is a compression ratio: quality 25 gives 4, quality 100 gives 1. Clamping keeps
        // a quality of 0 from dividing by zero; it counts as 1 and gives 100.
        cp.tcp_rates[0] = 100.0f / static_cast<float>(std::clamp(quality, 1, 100));
    }
    // Small images take fewer wavelet levels: each level halves the smaller side.
    int resolutions = 1;
    // Counts resolutions, which are one more than the wavelet levels, up to 6. A smaller side of
    // 20 gives 10, 5, 2 and 1 before reaching 0, so 5 resolutions; a side of 1 stays at 1.
    while (resolutions < 6 && (std::min(image.Width(), image.Height()) >> resolutions) > 0)
        ++resolutions;
    cp.numresolution = resolutions;

    CodecPtr codec(opj_create_compress(OPJ_CODEC_J2K));
    if (!codec)
        TARN_THROW("failed to save J2K image");
    InstallHandlers(codec.get());
    if (!opj_setup_encoder(codec.get(), &cp, source.get()))
        TARN_THROW("failed to save J2K image");
    bytes.clear();
    // Declared before the stream, because destroying the stream can still write through it.
    MemoryWriter writer{&bytes, 0};
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream)
        TARN_THROW("failed to save J2K image");
    opj_stream_set_user_data(stream.get(), &writer, nullptr);
    opj_stream_set_write_function(stream.get(), WriteBytes);
    opj_stream_set_skip_function(stream.get(), SkipWrite);
    opj_stream_set_seek_function(stream.get(), SeekWrite);
    if (!opj_start_compress(codec.get(), source.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        TARN_THROW("failed to save J2K image");
    stream.reset(); // flushes what the stream still buffers
    if (bytes.empty())
        TARN_THROW("failed to save J2K image");
    // DICOM needs an even length for encapsulated data, so a stream of 1001 bytes gets one zero
    // and becomes 1002.
    if (bytes.size() % 2 != 0)
        bytes.push_back(0);
}

} // namespace mervok::tarn
