/*
 * Holds one frame's samples with their geometry, and converts them to packed rows, 8-bit RGB or
 * interleaved order. Pixels live either in the image's own buffer or in attached memory, and an
 * attached pointer takes precedence wherever samples are read. Alloc, Attach, TakeOver and Free
 * switch between the two; none of them touches colour model, sampling or sample format, so whoever
 * fills the image sets those.
 */
#include "dicom/codec/PixelImage.h"

#include <algorithm>
#include <cstring>

namespace mervok::tarn {

namespace {
// No image of ours comes near this; it keeps a hostile header from asking for absurd memory.
constexpr std::uint64_t kMaxImageBytes = 4ull << 30;

// Sample c of pixel i lies at index c * pixels + i: with 4 pixels and 3 planes, pixel 1 of plane 2
// is sample 9 and goes to output sample 5. The two buffers must not overlap.
template <std::size_t Bytes>
void InterleavePlanesOf(const std::uint8_t* planes, std::uint8_t* out, std::size_t pixels, int channels)
{
    const auto count = static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < pixels; ++i, out += count * Bytes)
        for (std::size_t c = 0; c < count; ++c)
            std::memcpy(out + c * Bytes, planes + (c * pixels + i) * Bytes, Bytes);
}

} // namespace

bool CPixelImage::Alloc(int width, int height, int channels, int precision, bool alignRows)
{
    if (width <= 0 || height <= 0 || channels <= 0 || channels > 4 || precision <= 0 || precision > 16)
        return false;
    // Samples above 8 bits take two bytes. With `alignRows`, a 15-byte row is rounded up to 16.
    std::uint64_t step = static_cast<std::uint64_t>(width) * channels * ((precision + 7) / 8);
    if (alignRows)
        step = (step + 3) & ~std::uint64_t{3};
    if (step * static_cast<std::uint64_t>(height) > kMaxImageBytes)
        return false;
    const std::size_t bytes = static_cast<std::size_t>(step * height);
    m_attached = nullptr;
    // A container reused for frame after frame keeps its buffer; every decoder writes every byte of it.
    if (m_owned.size() != bytes) {
        // The old buffer is dropped before the new one is made, so its samples are not copied
        // across.
        m_owned.clear();
        m_owned.shrink_to_fit();
        m_owned.resize(bytes);
    }
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_precision = precision;
    m_step = static_cast<std::size_t>(step);
    return true;
}

// `pixels` must not point into this image's own buffer, which Free releases first.
void CPixelImage::Attach(std::uint8_t* pixels, int width, int height, int channels, int precision, std::size_t step)
{
    Free();
    m_attached = pixels;
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_precision = precision;
    m_step = step;
}

// Width, height, channels and precision stay as they were, so the buffer must hold `step` times
// the current height.
void CPixelImage::TakeOver(std::vector<std::uint8_t>&& pixels, std::size_t step)
{
    m_attached = nullptr;
    m_owned = std::move(pixels);
    m_step = step;
}

void CPixelImage::Free()
{
    m_owned.clear();
    m_owned.shrink_to_fit();
    m_attached = nullptr;
    m_width = m_height = m_channels = m_precision = 0;
    m_step = 0;
}

std::vector<std::uint8_t> CPixelImage::PackedBytes() const
{
    std::size_t rowBytes = static_cast<std::size_t>(m_width) * m_channels * BytesPerSample();
    std::vector<std::uint8_t> out(rowBytes * static_cast<std::size_t>(m_height));
    if (Empty())
        return {};
    for (int y = 0; y < m_height; ++y)
        std::memcpy(out.data() + rowBytes * y, Row(y), rowBytes);
    return out;
}

std::vector<std::uint8_t> CPixelImage::ToRGB8() const
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(m_width) * m_height * 3);
    if (Empty())
        return {};
    // At 12 bits the shift is 4, so 4095 becomes 255. Below 8 bits nothing is shifted or scaled
    // up.
    const int shift = std::max(0, m_precision - 8);
    std::uint8_t* o = out.data();
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* row = Row(y);
        for (int x = 0; x < m_width; ++x) {
            std::uint8_t rgb[3];
            for (int c = 0; c < 3; ++c) {
                int channel = m_channels >= 3 ? c : 0;
                std::size_t index = static_cast<std::size_t>(x) * m_channels + channel;
                if (BytesPerSample() == 2) {
                    std::uint16_t v;
                    std::memcpy(&v, row + index * 2, 2);
                    int value = m_format == SampleFormat::Signed ? static_cast<std::int16_t>(v) : v;
                    // Negative samples become 0, and bits above the stated precision saturate: at
                    // 12 bits, 0x1FFF shifts to 511 and is held at 255.
                    rgb[c] = static_cast<std::uint8_t>(std::clamp(value >> shift, 0, 255));
                } else {
                    rgb[c] = row[index];
                }
            }
            *o++ = rgb[0];
            *o++ = rgb[1];
            *o++ = rgb[2];
        }
    }
    return out;
}

void InterleavePlanes(const std::uint8_t* planes, std::uint8_t* out, std::size_t pixels, int channels,
                      int bytesPerSample)
{
    if (bytesPerSample == 2)
        InterleavePlanesOf<2>(planes, out, pixels, channels);
    else
        InterleavePlanesOf<1>(planes, out, pixels, channels);
}

} // namespace mervok::tarn
