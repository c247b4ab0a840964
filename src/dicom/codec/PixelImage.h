// The image container the decoders fill: width, height, channels, bits per sample, row step, owned or attached
// pixels, colour model, sampling and sample format, and a conversion to 8-bit RGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mervok::tarn {

enum class ColorModel { Unknown, Grey, RGB, YCbCr };
enum class Sampling { S444, S422, Other };
enum class SampleFormat { Unsigned, Signed };

class CPixelImage {
public:
    CPixelImage() = default;
    CPixelImage(const CPixelImage&) = delete;
    CPixelImage& operator=(const CPixelImage&) = delete;
    CPixelImage(CPixelImage&&) = default;
    CPixelImage& operator=(CPixelImage&&) = default;

    // Owned pixels; rows are packed (step = width * channels * bytes per sample) unless `alignRows` asks for
    // 4-byte aligned rows. Gives false for sizes that are zero, negative or too large to hold.
    bool Alloc(int width, int height, int channels, int precision, bool alignRows = false);
    // Pixels owned by someone else, who keeps them alive and unchanged while this image uses them.
    void Attach(std::uint8_t* pixels, int width, int height, int channels, int precision, std::size_t step);
    // Takes over a new buffer of the current geometry (packed rows), e.g. after re-interleaving.
    void TakeOver(std::vector<std::uint8_t>&& pixels, std::size_t step);
    void Free();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Channels() const { return m_channels; }
    int Precision() const { return m_precision; }
    int BytesPerSample() const { return m_precision > 8 ? 2 : 1; }
    std::size_t Step() const { return m_step; }
    std::size_t ByteSize() const { return m_step * static_cast<std::size_t>(m_height); }
    bool Empty() const { return Data() == nullptr; }

    std::uint8_t* Data() { return m_attached != nullptr ? m_attached : (m_owned.empty() ? nullptr : m_owned.data()); }
    const std::uint8_t* Data() const { return const_cast<CPixelImage*>(this)->Data(); }
    std::uint8_t* Row(int y) { return Data() + m_step * static_cast<std::size_t>(y); }
    const std::uint8_t* Row(int y) const { return Data() + m_step * static_cast<std::size_t>(y); }

    ColorModel Color() const { return m_color; }
    void SetColor(ColorModel color) { m_color = color; }
    Sampling GetSampling() const { return m_sampling; }
    void SetSampling(Sampling sampling) { m_sampling = sampling; }
    SampleFormat Format() const { return m_format; }
    void SetFormat(SampleFormat format) { m_format = format; }
    void SetPrecision(int precision) { m_precision = precision; }

    // The samples as packed rows (no row padding), in the machine's byte order.
    std::vector<std::uint8_t> PackedBytes() const;
    // 8-bit RGB, 3 bytes per pixel: grey is repeated, samples above 8 bits keep their top 8 of `Precision()`.
    std::vector<std::uint8_t> ToRGB8() const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_channels = 0;
    int m_precision = 0;
    std::size_t m_step = 0;
    std::vector<std::uint8_t> m_owned;
    std::uint8_t* m_attached = nullptr;
    ColorModel m_color = ColorModel::Unknown;
    Sampling m_sampling = Sampling::S444;
    SampleFormat m_format = SampleFormat::Unsigned;
};

// Samples held plane after plane (`channels` planes of `pixels` samples of `bytesPerSample` bytes each) written
// to `out` interleaved, pixel after pixel.
void InterleavePlanes(const std::uint8_t* planes, std::uint8_t* out, std::size_t pixels, int channels,
                      int bytesPerSample);

} // namespace mervok::tarn
