// Two-colour pictures read from palette-indexed PNG (through libpng's simplified reader, which keeps a
// file's own palette) and uncompressed BMP (read here; the format is a header, a palette and padded rows).
#include "graphics/Bitmap.h"

#include "graphics/CairoBitmap.h"

#include "common/LittleEndian.h"
#include "common/TarnException.h"

#include <boost/format.hpp>

#include <png.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace mervok::tarn::graphics {

namespace {

// A picture as the file holds it: one palette index per pixel, rows from the top.
struct IndexedPixels {
    // Once a reader has returned, both sides lie between 1 and kLargestSide.
    int width = 0;
    int height = 0;
    // Kept in file order, because the indices refer to positions in it.
    std::vector<Color> palette;
    // One byte per pixel whatever the file's bit depth, without row padding: pixel (x, y) is at y
    // * width + x.
    std::vector<std::uint8_t> indices;
};

constexpr std::size_t kBmpFileHeaderSize = 14;
// Longer headers of this family begin with the same 40 bytes, so the fixed offsets used below hold
// for them as well.
constexpr std::size_t kBmpInfoHeaderMinSize = 40;
constexpr std::uint32_t kBmpUncompressed = 0;
// Bounds the memory a header can ask for: 32768 x 32768 pixels take 1,073,741,824 index bytes,
// which still fits an int.
constexpr int kLargestSide = 1 << 15;

// Does not return, so the checks in the readers need no else branch: the code after them can rely
// on the condition.
[[noreturn]] void Refuse(const std::string& name, const std::string& why)
{
    TARN_THROW("cannot read the picture " + name + ": " + why);
}

bool IsPng(std::span<const std::uint8_t> bytes)
{
    // The length is tested first because the signature check reads eight bytes.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool IsBmp(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

// Frees what libpng attaches to the image when a refusal throws between the beginning and the end
// of a read. The image has to be declared before the guard so that it outlives it.
struct PngImageGuard {
    png_image* image;
    ~PngImageGuard() { png_image_free(image); }
};

IndexedPixels ReadIndexedPng(std::span<const std::uint8_t> bytes, const std::string& name)
{
    png_image image{};
    // Libpng expects the version to be set and the other fields to be zero before the read begins.
    image.version = PNG_IMAGE_VERSION;
    PngImageGuard guard{&image};
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        Refuse(name, image.message);
    }
    // Has to be asked before the format is overwritten below. Without it libpng would build a
    // colour map for a true-colour picture as well.
    if ((image.format & PNG_FORMAT_FLAG_COLORMAP) == 0) {
        Refuse(name, "the PNG has no palette");
    }
    // Checked before the sizes are turned into int and multiplied for the allocation.
    if (image.width == 0 || image.height == 0 || image.width > kLargestSide || image.height > kLargestSide) {
        Refuse(name, (boost::format("unusable size %ux%u") % image.width % image.height).str());
    }
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    IndexedPixels out;
    out.width = int(image.width);
    out.height = int(image.height);
    out.indices.resize(std::size_t(out.width) * std::size_t(out.height));
    // The size follows from the format and the entry count, so the format has to be set first. Two
    // RGBA entries take 8 bytes.
    std::vector<std::uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
    // No background is needed because the colour map keeps alpha. A row stride of 0 means tightly
    // packed rows, which matches the size of the index vector.
    if (!png_image_finish_read(&image, nullptr, out.indices.data(), 0, colormap.data())) {
        Refuse(name, image.message);
    }
    for (unsigned i = 0; i < image.colormap_entries; ++i) {
        const std::uint8_t* e = &colormap[std::size_t(i) * 4];
        // The colour map holds red, green, blue, alpha, while Color takes alpha first.
        out.palette.emplace_back(e[3], e[0], e[1], e[2]);
    }
    return out;
}

IndexedPixels ReadIndexedBmp(std::span<const std::uint8_t> bytes, const std::string& name)
{
    // These 54 bytes cover each fixed offset read below, the last being the four bytes at 46.
    if (bytes.size() < kBmpFileHeaderSize + kBmpInfoHeaderMinSize) {
        Refuse(name, "the BMP header is cut short");
    }
    const std::uint8_t* b = bytes.data();
    const std::uint32_t pixelOffset = ReadLittleEndian32(b + 10);
    const std::uint32_t headerSize = ReadLittleEndian32(b + 14);
    if (headerSize < kBmpInfoHeaderMinSize || kBmpFileHeaderSize + headerSize > bytes.size()) {
        Refuse(name, (boost::format("unsupported BMP header of %u bytes") % headerSize).str());
    }
    const auto width = std::int32_t(ReadLittleEndian32(b + 18));
    const auto rawHeight = std::int32_t(ReadLittleEndian32(b + 22));
    const unsigned bitsPerPixel = ReadLittleEndian16(b + 28);
    const std::uint32_t compression = ReadLittleEndian32(b + 30);
    std::uint32_t colours = ReadLittleEndian32(b + 46);
    if (bitsPerPixel != 1 && bitsPerPixel != 2 && bitsPerPixel != 4 && bitsPerPixel != 8) {
        Refuse(name, (boost::format("the BMP has %u bits per pixel and no palette") % bitsPerPixel).str());
    }
    if (compression != kBmpUncompressed) {
        Refuse(name, (boost::format("BMP compression %u is not supported") % compression).str());
    }
    // A negative height marks rows stored from the top; a positive one means the bottom row comes
    // first.
    const bool bottomUp = rawHeight > 0;
    // Widened before the sign is changed, since -2147483648 has no positive counterpart in 32
    // bits. It becomes 2147483648 here and is refused by the size limit.
    const std::int64_t height = bottomUp ? std::int64_t(rawHeight) : -std::int64_t(rawHeight);
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        Refuse(name, (boost::format("unusable size %dx%d") % width % rawHeight).str());
    }
    // Zero stands for a full palette: 2 entries at 1 bit per pixel, 256 at 8.
    if (colours == 0) {
        colours = 1u << bitsPerPixel;
    }
    const std::size_t paletteStart = kBmpFileHeaderSize + headerSize;
    // The limit of 256 is tested before the product is used. Two entries after a 40-byte header
    // need a file of at least 62 bytes.
    if (colours > 256 || paletteStart + std::size_t(colours) * 4 > bytes.size()) {
        Refuse(name, (boost::format("the BMP palette of %u entries is cut short") % colours).str());
    }
    // Rows are padded to whole groups of 32 bits: at 1 bit per pixel, a width of 32 takes 4 bytes
    // and a width of 33 takes 8.
    const std::size_t stride = ((std::size_t(width) * bitsPerPixel + 31) / 32) * 4;
    // Covers each row at once, so the loop below reads without further length checks.
    if (std::size_t(pixelOffset) + stride * std::size_t(height) > bytes.size()) {
        Refuse(name, "the BMP pixels are cut short");
    }

    IndexedPixels out;
    out.width = width;
    out.height = int(height);
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::uint8_t* e = b + paletteStart + std::size_t(i) * 4; // blue, green, red, unused
        out.palette.emplace_back(0xFF, e[2], e[1], e[0]);
    }
    out.indices.resize(std::size_t(width) * std::size_t(height));
    const unsigned mask = (1u << bitsPerPixel) - 1u;
    for (int y = 0; y < out.height; ++y) {
        // In a bottom-up file of 10 rows, picture row 0 is file row 9.
        const int fileRow = bottomUp ? out.height - 1 - y : y;
        const std::uint8_t* row = b + pixelOffset + stride * std::size_t(fileRow);
        for (int x = 0; x < width; ++x) {
            const std::size_t bit = std::size_t(x) * bitsPerPixel;
            // The leftmost pixel sits in the highest bits. At 1 bit per pixel, x = 10 is in byte 1
            // with a shift of 8 - 1 - 2 = 5.
            const unsigned shift = 8 - bitsPerPixel - unsigned(bit % 8);
            const unsigned index = (row[bit / 8] >> shift) & mask;
            // A palette may be shorter than the bit depth allows: with 4 bits and 2 entries, index
            // 5 is refused here, so later look-ups stay inside the palette.
            if (index >= colours) {
                Refuse(name,
                       (boost::format("pixel (%d, %d) names palette entry %u of %u") % x % y % index % colours).str());
            }
            out.indices[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint8_t(index);
        }
    }
    return out;
}

} // namespace

// The format is chosen by the leading bytes; the name serves just for error messages.
Bitmap Bitmap::FromTwoColorBytes(std::span<const std::uint8_t> bytes, const std::string& name)
{
    IndexedPixels pixels;
    if (IsPng(bytes)) {
        pixels = ReadIndexedPng(bytes, name);
    } else if (IsBmp(bytes)) {
        pixels = ReadIndexedBmp(bytes, name);
    } else {
        Refuse(name, "neither a PNG nor a BMP");
    }
    // Counts palette entries, not colours in use: an 8-bit file with 2 entries passes, while one
    // with 256 entries is refused even if its pixels use two of them.
    if (pixels.palette.size() != 2) {
        Refuse(name, (boost::format("the palette has %u entries, not 2") % pixels.palette.size()).str());
    }
    Bitmap bitmap = CreateTwoColor(pixels.width, pixels.height, {pixels.palette[0], pixels.palette[1]});
    // Takes over the whole index vector, whose length both readers set to width times height, the
    // size the bitmap was created with.
    bitmap.m_impl->indices = std::move(pixels.indices);
    return bitmap;
}

Bitmap Bitmap::FromTwoColorFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Refuse(path, "the file cannot be opened");
    }
    // Stream buffer iterators take each byte as it is, where formatted reading would skip
    // whitespace. An empty file gives an empty vector, which is refused as neither format.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        Refuse(path, "the file cannot be read");
    }
    return FromTwoColorBytes(bytes, path);
}

} // namespace mervok::tarn::graphics
