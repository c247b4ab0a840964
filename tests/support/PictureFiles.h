// Small palette pictures made in memory for the picture-loading tests: the bytes of a palette PNG (stored,
// uncompressed deflate blocks) or of an uncompressed BMP, from a size, a palette and one index per pixel.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace picture_files {

// Palette entries as 0xRRGGBB.
struct IndexedPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> indices; // row-major, rows from the top
};

// index = pattern(x, y) over a width x height picture with the given palette.
template <class Pattern>
IndexedPixels MakePixels(int width, int height, std::vector<std::uint32_t> palette, Pattern pattern)
{
    IndexedPixels p{width, height, std::move(palette), {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            p.indices.push_back(static_cast<std::uint8_t>(pattern(x, y)));
        }
    }
    return p;
}

// An 8 x 8 checkerboard with palette entry 0 on the cells where x + y is even.
inline IndexedPixels Checkerboard(std::uint32_t colour0 = 0x000000, std::uint32_t colour1 = 0xFFFFFF)
{
    return MakePixels(8, 8, {colour0, colour1}, [](int x, int y) { return (x + y) % 2; });
}

namespace detail {

inline void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

inline void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

inline void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian32(out, Crc32(typed.data(), typed.size()));
}

// Rows of indices packed at the bit depth, most significant bits first, each row padded to a byte and
// then to a multiple of rowAlign bytes; with a filter byte (0) before each row when filtered.
inline std::vector<std::uint8_t> PackRows(const IndexedPixels& p, int bitDepth, std::size_t rowAlign, bool filtered,
                                          bool bottomUp)
{
    const std::size_t rowBytes = (std::size_t(p.width) * bitDepth + 7) / 8;
    const std::size_t padded = (rowBytes + rowAlign - 1) / rowAlign * rowAlign;
    std::vector<std::uint8_t> out;
    for (int r = 0; r < p.height; ++r) {
        const int y = bottomUp ? p.height - 1 - r : r;
        if (filtered) {
            out.push_back(0);
        }
        std::vector<std::uint8_t> row(padded, 0);
        for (int x = 0; x < p.width; ++x) {
            const std::size_t bit = std::size_t(x) * bitDepth;
            const unsigned shift = 8 - bitDepth - unsigned(bit % 8);
            row[bit / 8] |= static_cast<std::uint8_t>(p.indices[std::size_t(y) * p.width + x] << shift);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace detail

// A PNG with the pixels at the bit depth (1, 2, 4 or 8): colour type 3 with a PLTE chunk, or colour type 0
// (grey, no palette) when grey is set.
inline std::vector<std::uint8_t> Png(const IndexedPixels& p, int bitDepth, bool grey = false)
{
    using namespace detail;
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndian32(header, std::uint32_t(p.width));
    PutBigEndian32(header, std::uint32_t(p.height));
    header.insert(header.end(), {std::uint8_t(bitDepth), std::uint8_t(grey ? 0 : 3), 0, 0, 0});
    PutChunk(out, "IHDR", header);
    if (!grey) {
        std::vector<std::uint8_t> palette;
        for (std::uint32_t c : p.palette) {
            palette.insert(palette.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
        }
        PutChunk(out, "PLTE", palette);
    }
    const std::vector<std::uint8_t> raw = PackRows(p, bitDepth, 1, true, false);
    std::vector<std::uint8_t> zlib{0x78, 0x01};
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - pos, 65535);
        const bool last = pos + n == raw.size();
        zlib.push_back(last ? 1 : 0);
        PutLittleEndian(zlib, std::uint32_t(n), 2);
        PutLittleEndian(zlib, std::uint32_t(~n & 0xFFFF), 2);
        zlib.insert(zlib.end(), raw.begin() + std::ptrdiff_t(pos), raw.begin() + std::ptrdiff_t(pos + n));
        pos += n;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian32(zlib, (b << 16) | a);
    PutChunk(out, "IDAT", zlib);
    PutChunk(out, "IEND", {});
    return out;
}

// An uncompressed BMP with a BITMAPINFOHEADER at 1, 2, 4 or 8 bits per pixel, rows bottom-up unless
// topDown (negative height).
inline std::vector<std::uint8_t> Bmp(const IndexedPixels& p, int bitsPerPixel, bool topDown = false)
{
    using namespace detail;
    const std::vector<std::uint8_t> rows = PackRows(p, bitsPerPixel, 4, false, !topDown);
    const std::uint32_t pixelOffset = 14 + 40 + 4 * std::uint32_t(p.palette.size());
    std::vector<std::uint8_t> out{'B', 'M'};
    PutLittleEndian(out, pixelOffset + std::uint32_t(rows.size()), 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, pixelOffset, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, std::uint32_t(p.width), 4);
    PutLittleEndian(out, std::uint32_t(topDown ? -p.height : p.height), 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, std::uint32_t(bitsPerPixel), 2);
    PutLittleEndian(out, 0, 4); // uncompressed
    PutLittleEndian(out, std::uint32_t(rows.size()), 4);
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, std::uint32_t(p.palette.size()), 4);
    PutLittleEndian(out, 0, 4);
    for (std::uint32_t c : p.palette) {
        out.insert(out.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), 0});
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

} // namespace picture_files
