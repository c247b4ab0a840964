// Bitmaps: 24-bit RGB (stored as 32-bit words with an unused top byte), 32-bit ARGB, 8-bit alpha masks,
// and two-colour bitmaps (one index per pixel into a palette of two ARGB colours, either of which may be
// transparent). Copies share the pixels; Clone makes an independent copy.
#pragma once

#include "graphics/Color.h"
#include "graphics/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace mervok::tarn::graphics {

enum class PixelFormat {
    Rgb24,    // words 0x??RRGGBB, always opaque
    Argb32,   // words 0xAARRGGBB with the colour premultiplied by alpha
    A8,       // one alpha byte per pixel
    TwoColor, // one palette index (0 or 1) per byte
};

enum class LockMode { Read, Write, ReadWrite };

class Bitmap;

// Direct access to the pixels while it lives; a lock for writing tells the surface its pixels changed
// when it ends. Rows are Stride() bytes apart; see PixelFormat for the layout of a pixel.
class LockedPixels {
public:
    LockedPixels(LockedPixels&&) noexcept;
    LockedPixels& operator=(LockedPixels&&) = delete;
    LockedPixels(const LockedPixels&) = delete;
    ~LockedPixels();

    std::uint8_t* Data() const { return m_data; }
    int Stride() const { return m_stride; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    PixelFormat Format() const { return m_format; }
    std::uint8_t* Row(int y) const { return m_data + std::ptrdiff_t(y) * m_stride; }

private:
    friend class Bitmap;
    LockedPixels(std::shared_ptr<void> owner, std::uint8_t* data, int stride, int w, int h, PixelFormat f, bool write);
    std::shared_ptr<void> m_owner;
    std::uint8_t* m_data;
    int m_stride;
    int m_width;
    int m_height;
    PixelFormat m_format;
    bool m_write;
};

class Bitmap {
public:
    // Zero-filled: black for Rgb24, transparent for Argb32 and A8, index 0 for TwoColor.
    // Throws when the size is not positive or the memory cannot be had.
    Bitmap(int width, int height, PixelFormat format);
    // A two-colour bitmap with the given palette (entry 0, entry 1).
    static Bitmap CreateTwoColor(int width, int height, std::array<Color, 2> palette);
    // Reads a PNG file into an Argb32 bitmap; throws naming the file when it cannot be read.
    static Bitmap FromPngFile(const std::string& path);
    // Reads a palette-indexed PNG or BMP (1, 2, 4 or 8 bits per pixel, uncompressed BMP) whose palette has
    // exactly two entries into a two-colour bitmap with that palette. Throws naming the source when it cannot
    // be read, is not indexed or has another number of palette entries.
    static Bitmap FromTwoColorFile(const std::string& path);
    // The same from the bytes of such a file (a picture compiled into the program); name says where they
    // came from in the error text.
    static Bitmap FromTwoColorBytes(std::span<const std::uint8_t> bytes, const std::string& name);

    int Width() const;
    int Height() const;
    PixelFormat Format() const;
    Bitmap Clone() const;

    // The pixel as straight (not premultiplied) ARGB; transparent black outside the bitmap.
    Color GetPixel(int x, int y) const;
    // Ignored outside the bitmap. A two-colour bitmap takes the palette entry nearer to the colour.
    void SetPixel(int x, int y, Color c);
    void Clear(Color c);

    // Two-colour bitmaps only (others ignore the palette and read index 0).
    std::array<Color, 2> GetPalette() const;
    void SetPalette(std::array<Color, 2> palette);
    int GetIndex(int x, int y) const;
    void SetIndex(int x, int y, int index);

    LockedPixels Lock(LockMode mode) const;
    // Writes a PNG file (for looking at test results).
    void SavePng(const std::string& path) const;

    struct Impl;
    const std::shared_ptr<Impl>& GetImpl() const { return m_impl; }

private:
    explicit Bitmap(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}
    std::shared_ptr<Impl> m_impl;
};

} // namespace mervok::tarn::graphics
