/*
 * Turns native and RLE frames into packed, interleaved samples. readImageRAW normalises the
 * description, checks geometry and length before allocating, then copies or converts the samples;
 * for 16-bit data it swaps bytes first, lifts overlay bits out next and reduces samples to their
 * stored bits last. decodeRLE instead fills an image its caller has already allocated, unpacking
 * each segment into its own byte position of every pixel. The raw path reports failure by
 * throwing, the RLE path by a nonzero code.
 */
#include "dicom/pixel/NativeRleDecoding.h"

#include "common/LittleEndian.h"
#include "common/TarnException.h"

#include <algorithm>
#include <boost/algorithm/string/trim.hpp>
#include <boost/format.hpp>
#include <cstring>

namespace mervok::tarn {

namespace {

inline std::uint8_t Clamp255(double value)
{
    // Truncated toward zero after clamping, as the pixel-pair conversion asks.
    if (value <= 0.0)
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<std::uint8_t>(value);
}

inline void YbrToRgb(int y, int cb, int cr, std::uint8_t* out)
{
    // The inputs arrive by value, so `out` may be the very pixel they were read from. For y 100,
    // cb 128, cr 228 the result is 240, 28, 100: red 240.2 and green 28.59 are truncated and blue
    // is unchanged.
    const double cbd = cb - 128.0, crd = cr - 128.0;
    out[0] = Clamp255(y + 1.402 * crd);
    out[1] = Clamp255(y - 0.344136 * cbd - 0.714136 * crd);
    out[2] = Clamp255(y + 1.772 * cbd);
}

bool Is422(const dcm_image_info_t& info)
{
    // All three conditions matter to the size calculation: only 8-bit, three-sample data with this
    // photometric text counts as two bytes per pixel.
    return info.photometric == "YBR_FULL_422" && info.bitsAllocated == 8 && info.samplesPerPixel == 3;
}

// One PackBits segment of DICOM RLE into `count` bytes written `stride` apart. A run that would pass the end is
// cut there (encoders pad odd segments); a segment that ends early is refused.
bool UnpackBits(const std::uint8_t* src, std::size_t srcLength, std::uint8_t* dst, std::size_t count,
                std::size_t stride)
{
    std::size_t in = 0, out = 0;
    while (out < count && in < srcLength) {
        // The header is read as signed: 0x02 copies the next 3 bytes, 0xFE (-2) repeats the next
        // byte 1 + 2 = 3 times, and 0x80 (-128) does nothing and is skipped.
        int header = static_cast<std::int8_t>(src[in++]);
        if (header >= 0) {
            std::size_t run = static_cast<std::size_t>(header) + 1;
            // The run is limited by the source as well as the destination. If the source is the
            // shorter, `out` stays below `count` and the final test refuses the segment.
            run = std::min({run, srcLength - in, count - out});
            if (stride == 1) {
                std::memcpy(dst + out, src + in, run);
            } else {
                for (std::size_t i = 0; i < run; ++i)
                    dst[(out + i) * stride] = src[in + i];
            }
            in += run;
            out += run;
        } else if (header != -128) {
            if (in >= srcLength)
                return false;
            std::size_t run = std::min(static_cast<std::size_t>(1 - header), count - out);
            std::uint8_t value = src[in++];
            if (stride == 1) {
                std::memset(dst + out, value, run);
            } else {
                for (std::size_t i = 0; i < run; ++i)
                    dst[(out + i) * stride] = value;
            }
            out += run;
        }
    }
    return out == count;
}

// `keep` applied to every sample: whole runs of 16 in a loop of fixed length, which the compiler turns into
// vector operations at the build's optimisation level, where a loop of unknown length stays one sample at a time.
template <class Keep>
void ForEachSample(std::uint16_t* samples, std::size_t count, Keep keep)
{
    constexpr std::size_t kRun = 16;
    std::size_t i = 0;
    for (; i + kRun <= count; i += kRun)
        for (std::size_t j = 0; j < kRun; ++j)
            samples[i + j] = keep(samples[i + j]);
    // The remainder is handled one by one: 35 samples make two runs of 16 and leave 3 for this
    // loop.
    for (; i < count; ++i)
        samples[i] = keep(samples[i]);
}

} // namespace

void KeepStoredBits(std::uint16_t* samples, std::size_t count, int bitsStored, bool clamp)
{
    // For 12 stored bits the limit is 4095, so a sample of 0x1005 becomes 4095 when clamped and 5
    // when masked. The shift needs `bitsStored` to be between 0 and 31; 16 keeps every bit.
    const std::uint16_t limit = static_cast<std::uint16_t>((1u << bitsStored) - 1);
    if (clamp)
        ForEachSample(samples, count, [limit](std::uint16_t v) { return std::min(v, limit); });
    else
        ForEachSample(samples, count, [limit](std::uint16_t v) { return std::uint16_t(v & limit); });
}

void ConvertYbrFullToRgb(std::uint8_t* pixels, std::size_t pixelCount)
{
    for (std::size_t i = 0; i < pixelCount; ++i, pixels += 3)
        YbrToRgb(pixels[0], pixels[1], pixels[2], pixels);
}

std::uint64_t NativeFrameSize(const dcm_image_info_t& info)
{
    // An incomplete description gives size 0 rather than a wrapped product, so a caller has to
    // treat 0 as unknown and not as an empty frame.
    if (info.columns <= 0 || info.rows <= 0 || info.bitsAllocated <= 0)
        return 0;
    const std::uint64_t pixels = static_cast<std::uint64_t>(info.columns) * static_cast<std::uint64_t>(info.rows);
    // Two pixels share one Cb and one Cr, which makes 4 bytes per pair: a 4x2 image takes 16 bytes
    // instead of 24.
    if (Is422(info))
        return pixels * 2;
    // Bits are rounded up to whole bytes, so 12 allocated bits count as 2 bytes per sample.
    return pixels * info.samplesPerPixel * ((static_cast<std::uint64_t>(info.bitsAllocated) + 7) / 8);
}

void CheckDecodableGeometry(const dcm_image_info_t& info)
{
    // Rows and Columns are 16-bit values in DICOM, hence the upper limit. The defaults of -1 for a
    // description that was not filled in are refused here too.
    if (info.columns <= 0 || info.rows <= 0 || info.columns > 65535 || info.rows > 65535)
        TARN_THROW(boost::format("invalid image size [%d x %d]") % info.columns % info.rows);
    if (info.bitsAllocated != 8 && info.bitsAllocated != 16)
        TARN_THROW(boost::format("unsupported Bits Allocated [%d]: only 8 and 16 are decoded") % info.bitsAllocated);
    if (info.samplesPerPixel != 1 && info.samplesPerPixel != 3)
        TARN_THROW(boost::format("unsupported Samples per Pixel [%d]") % info.samplesPerPixel);
    // Chroma is shared by neighbouring pixels of one row, so an odd width would leave a pixel
    // without a partner.
    if (Is422(info) && info.columns % 2 != 0)
        TARN_THROW(boost::format("YBR_FULL_422 pixel data needs an even number of columns [%d]") % info.columns);
}

void readImageRAW(std::span<const std::uint8_t> frame, dcm_image_info_t& info, CPixelImage& image,
                  dcm_pixdata_overlay_list& overlays, bool bigEndian, const pixel_filter_t& filter)
{
    // `frame` may be the container's own buffer (decoding in place); the container then keeps it.
    boost::algorithm::trim(info.photometric);
    // Palette images have one sample per pixel and so no planes to separate; the flag is cleared
    // in the caller's description. For other images, planes are accepted with 8 bits only.
    if (info.planarConfiguration) {
        if (info.photometric == "PALETTE COLOR")
            info.planarConfiguration = false;
        else if (info.bitsAllocated != 8)
            TARN_THROW("Planar Configuration 1 images with 8bit per sample and 3 Samples per pixel supported only");
    }
    // This has to precede the size calculation, which relies on positive dimensions.
    CheckDecodableGeometry(info);
    // Planes are read whole whatever the photometric text says (4:2:2 data marked planar included).
    const std::uint64_t needed = info.planarConfiguration && info.samplesPerPixel > 1
                                     ? static_cast<std::uint64_t>(info.columns) * info.rows * info.samplesPerPixel
                                     : NativeFrameSize(info);
    // Only a short frame is refused; surplus bytes, such as padding, are ignored. A 512x512 planar
    // frame of three samples needs 786432 bytes even if its text says YBR_FULL_422, which would
    // otherwise ask for 524288.
    if (frame.size() < needed)
        TARN_THROW("pixdata file short");

    const int width = info.columns, height = info.rows, channels = static_cast<int>(info.samplesPerPixel);
    if (!image.Alloc(width, height, channels, info.bitsAllocated))
        TARN_THROW(boost::format("failed to allocate image [%d x %d x %d]") % width % height % channels);
    image.SetFormat(info.isSigned ? SampleFormat::Signed : SampleFormat::Unsigned);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    std::uint8_t* out = image.Data(); // rows are packed: one continuous run of samples

    if (info.bitsAllocated == 8) {
        if (info.planarConfiguration && channels > 1) {
            if (channels != 3)
                TARN_THROW(boost::format("unsupported number of channels for plannar data [%d]") % channels);
            info.planar = false;
            InterleavePlanes(frame.data(), out, pixels, 3, 1);
            if (info.photometric == "YBR_FULL") {
                ConvertYbrFullToRgb(out, pixels);
                // The text changes together with the pixels, so the colour model chosen at the end
                // of the function agrees with them.
                info.photometric = "RGB";
                image.SetColor(ColorModel::RGB);
            }
        } else if (info.photometric == "YBR_FULL" && channels == 3) {
            // When decoding in place the samples are already there, and memcpy must not be given
            // overlapping ranges. The conversion afterwards works on `out` alone.
            if (out != frame.data())
                std::memcpy(out, frame.data(), pixels * 3);
            ConvertYbrFullToRgb(out, pixels);
            image.SetColor(ColorModel::RGB);
        } else if (info.photometric == "YBR_FULL_422" && channels == 3) {
            image.SetColor(ColorModel::RGB);
            image.SetSampling(Sampling::S444);
            const std::uint8_t* in = frame.data();
            // Each 4 input bytes are Y0, Y1, Cb, Cr and give two RGB pixels of 6 bytes. The output
            // advances faster than the input, so this loop needs a separate source buffer.
            for (std::size_t pair = 0; pair < pixels / 2; ++pair, in += 4, out += 6) {
                YbrToRgb(in[0], in[2], in[3], out);
                YbrToRgb(in[1], in[2], in[3], out + 3);
            }
        } else if (out != frame.data()) {
            std::memcpy(out, frame.data(), pixels * channels);
        }
    } else {
        const std::size_t samples = pixels * channels;
        if (out != frame.data())
            std::memcpy(out, frame.data(), samples * 2);
        // The swap comes before the samples are used as 16-bit words; otherwise overlay positions
        // and the stored-bit limit would be applied to the wrong byte.
        if (bigEndian)
            for (std::size_t i = 0; i < samples; ++i)
                std::swap(out[2 * i], out[2 * i + 1]);
        // Only unsigned single-channel samples with spare high bits are reduced. Signed samples
        // keep their upper bits, and no overlay is taken from them.
        if (channels == 1 && info.bitsStored > 0 && info.bitsAllocated > info.bitsStored && !info.isSigned) {
            auto* words = reinterpret_cast<std::uint16_t*>(out);
            for (auto& overlay : overlays) {
                if (!overlay || overlay->bitPosition < 0 || overlay->bitPosition > 15)
                    continue;
                // The bitmap is rounded up to whole bytes and starts at zero, so only set bits
                // need writing and the padding stays clear. Pixel 10 lands in byte 1, bit 2.
                std::vector<std::uint8_t> bits((pixels + 7) / 8, 0);
                for (std::size_t i = 0; i < pixels; ++i)
                    if ((words[i] >> overlay->bitPosition) & 1)
                        bits[i >> 3] |= static_cast<std::uint8_t>(1u << (i & 7));
                overlay->bitmap = std::move(bits);
            }
            // This must follow the overlay loop, since masking or clamping destroys the high bits
            // the bitmaps are taken from.
            KeepStoredBits(words, pixels, info.bitsStored, filter.clamp);
        }
    }

    // Photometric texts not named here leave the colour model as the branches above set it, which
    // is how interleaved YBR data keeps the RGB model it was given after conversion.
    if (info.photometric == "MONOCHROME1" || info.photometric == "MONOCHROME2") {
        image.SetColor(ColorModel::Grey);
        image.SetSampling(Sampling::S444);
    } else if (info.photometric == "RGB") {
        image.SetColor(ColorModel::RGB);
        image.SetSampling(Sampling::S444);
    } else if (info.photometric == "PALETTE COLOR") {
        image.SetColor(ColorModel::Unknown);
        image.SetSampling(Sampling::Other);
    }
}

// Returns 0 on success, or a number from 1 to 6 that tells which check failed. The image must
// already be allocated with the frame's size, channels and sample depth, because the expected
// segment count is derived from it.
int decodeRLE(std::span<const std::uint8_t> frame, CPixelImage& image)
{
    // The RLE header occupies 64 bytes, a segment count followed by 15 offsets of 4 bytes each,
    // and has to be present in full before any of it is read.
    if (image.Empty() || frame.size() < 64)
        return 1;
    const std::size_t bytesPerSample = static_cast<std::size_t>(image.BytesPerSample());
    const std::size_t segments = ReadLittleEndian32(frame.data()) & 0xFF;
    if (segments == 0 || segments > 15)
        return 2;
    // Segment i is byte i of each pixel; anything but one segment per byte of a pixel would misplace them.
    if (segments != static_cast<std::size_t>(image.Channels()) * bytesPerSample)
        return 3;
    // One entry more than the 15 possible segments, so that the frame's end can stand as the end
    // of the last one.
    std::size_t offsets[16];
    for (std::size_t i = 0; i < segments; ++i) {
        offsets[i] = ReadLittleEndian32(frame.data() + 4 + 4 * i);
        // Offsets may not point into the header, past the frame or backwards. The ascending order
        // also keeps the segment length, computed below as a difference, from wrapping.
        if (offsets[i] < 64 || offsets[i] > frame.size() || (i > 0 && offsets[i] < offsets[i - 1]))
            return 4;
    }
    offsets[segments] = frame.size();
    const std::size_t pixels = static_cast<std::size_t>(image.Width()) * image.Height();
    // Unpacking runs through all rows with a single stride, so padding at the end of a row would
    // shift every row after it.
    if (image.Step() != static_cast<std::size_t>(image.Width()) * segments)
        return 5;
    std::uint8_t* out = image.Data();
    for (std::size_t i = 0; i < segments; ++i) {
        // Segments come most significant byte first; samples are stored little-endian.
        std::size_t sample = i / bytesPerSample;
        // In a 16-bit grey image segment 0 goes to byte 1 of each sample and segment 1 to byte 0.
        // In 8-bit RGB the byte is 0, and segment 2 starts at the third byte of the pixel.
        std::size_t byte = bytesPerSample == 2 ? 1 - (i % 2) : 0;
        std::uint8_t* destination = out + sample * bytesPerSample + byte;
        // Segments unpacked before a failing one have already been written, so the image is partly
        // filled when 6 is returned.
        if (!UnpackBits(frame.data() + offsets[i], offsets[i + 1] - offsets[i], destination, pixels, segments))
            return 6;
    }
    return 0;
}

} // namespace mervok::tarn
