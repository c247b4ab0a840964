/*
 * Keeps pixels in one of two stores, a Cairo image surface or, for two-colour bitmaps, a plain
 * array of index bytes, and hides the difference from callers. Pixel access branches on the format
 * and reaches surface memory through Lock, which flushes Cairo first; the end of a write lock
 * marks the surface dirty. Colours come in and go out as straight ARGB and are premultiplied for
 * Argb32 storage. Drawing code takes its surface from SourceSurfaceOf, which either shares the
 * bitmap's pixels or returns a converted snapshot, depending on the format.
 */
#include "graphics/Bitmap.h"

#include "graphics/CairoBitmap.h"

#include "common/TarnException.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cstring>

namespace mervok::tarn::graphics {

namespace {

// TwoColor has no Cairo counterpart here; the constructor returns before it would ask for one.
cairo_format_t CairoFormat(PixelFormat f)
{
    switch (f) {
    case PixelFormat::Rgb24:
        return CAIRO_FORMAT_RGB24;
    case PixelFormat::Argb32:
        return CAIRO_FORMAT_ARGB32;
    case PixelFormat::A8:
        return CAIRO_FORMAT_A8;
    case PixelFormat::TwoColor:
        break;
    }
    return CAIRO_FORMAT_INVALID;
}

// Undoes the premultiplication with rounding to nearest: 0x80800000 has alpha 128 and red 128, so
// red becomes (128 * 255 + 64) / 128 = 255. The result is capped at 255 because a word written
// through a lock may hold a colour larger than its alpha.
Color FromPremultiplied(std::uint32_t w)
{
    const std::uint32_t a = w >> 24;
    // Zero alpha keeps no colour to recover and would divide by zero below.
    if (a == 0) {
        return Colors::Transparent;
    }
    auto un = [a](std::uint32_t c) { return std::uint8_t(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
    return Color(std::uint8_t(a), un((w >> 16) & 0xFF), un((w >> 8) & 0xFF), un(w & 0xFF));
}

// Sum of the four channel differences, alpha included, so a transparent palette entry is told
// apart from an opaque one of the same colour.
int ColourDistance(Color a, Color b)
{
    return std::abs(int(a.A()) - b.A()) + std::abs(int(a.R()) - b.R()) + std::abs(int(a.G()) - b.G()) +
           std::abs(int(a.B()) - b.B());
}

} // namespace

// Adding 127 before dividing by 255 rounds to nearest: red 255 at alpha 128 gives (32640 + 127) /
// 255 = 128. No channel can exceed the alpha, so the shifted parts never overlap.
std::uint32_t PremultipliedWord(Color c)
{
    const std::uint32_t a = c.A();
    auto pm = [a](std::uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (pm(c.R()) << 16) | (pm(c.G()) << 8) | pm(c.B());
}

LockedPixels::LockedPixels(std::shared_ptr<void> owner, std::uint8_t* data, int stride, int w, int h, PixelFormat f,
                           bool write)
    : m_owner(std::move(owner)),
      m_data(data),
      m_stride(stride),
      m_width(w),
      m_height(h),
      m_format(f),
      m_write(write)
{}

// Ownership moves with the write flag, so the emptied lock's destructor does nothing and the
// surface is marked dirty once, when the new lock ends.
LockedPixels::LockedPixels(LockedPixels&& o) noexcept
    : m_owner(std::move(o.m_owner)),
      m_data(o.m_data),
      m_stride(o.m_stride),
      m_width(o.m_width),
      m_height(o.m_height),
      m_format(o.m_format),
      m_write(o.m_write)
{
    o.m_write = false;
}

// The shared owner keeps the pixel memory alive even if every Bitmap using it has gone. It was
// stored from a pointer to Impl, which makes the cast back from void valid. Two-colour bitmaps
// have no surface to notify.
LockedPixels::~LockedPixels()
{
    if (m_write && m_owner) {
        auto impl = std::static_pointer_cast<Bitmap::Impl>(m_owner);
        if (impl->surface) {
            cairo_surface_mark_dirty(impl->surface.get());
        }
    }
}

Bitmap::Bitmap(int width, int height, PixelFormat format) : m_impl(std::make_shared<Impl>())
{
    // 32767 is also Cairo's own limit for an image side, and it keeps a row's byte count (at most
    // 32767 * 4) well within int.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        TARN_THROW(boost::format("bitmap size %dx%d is not usable") % width % height);
    }
    m_impl->width = width;
    m_impl->height = height;
    m_impl->format = format;
    if (format == PixelFormat::TwoColor) {
        m_impl->indices.assign(size_t(width) * size_t(height), 0);
        return;
    }
    m_impl->surface.reset(cairo_image_surface_create(CairoFormat(format), width, height));
    // Cairo reports failure through an error surface rather than a null pointer, so the status has
    // to be asked.
    if (cairo_surface_status(m_impl->surface.get()) != CAIRO_STATUS_SUCCESS) {
        TARN_THROW(boost::format("cannot create a %dx%d bitmap: %s") % width % height %
                   cairo_status_to_string(cairo_surface_status(m_impl->surface.get())));
    }
}

Bitmap Bitmap::CreateTwoColor(int width, int height, std::array<Color, 2> palette)
{
    Bitmap b(width, height, PixelFormat::TwoColor);
    b.m_impl->palette = palette;
    return b;
}

Bitmap Bitmap::FromPngFile(const std::string& path)
{
    SurfacePtr png(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS) {
        TARN_THROW("cannot read PNG file " + path + ": " + cairo_status_to_string(cairo_surface_status(png.get())));
    }
    const int w = cairo_image_surface_get_width(png.get());
    const int h = cairo_image_surface_get_height(png.get());
    // A PNG may load in another Cairo format; painting it onto an Argb32 surface converts it, so
    // the result has one layout whatever the file held.
    Bitmap b(w, h, PixelFormat::Argb32);
    cairo_t* cr = cairo_create(b.m_impl->surface.get());
    cairo_set_source_surface(cr, png.get(), 0, 0);
    // SOURCE replaces the destination pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(b.m_impl->surface.get());
    return b;
}

int Bitmap::Width() const
{
    return m_impl->width;
}
int Bitmap::Height() const
{
    return m_impl->height;
}
PixelFormat Bitmap::Format() const
{
    return m_impl->format;
}

// The constructor gives the copy its own storage, then the palette and the pixels are copied into
// it.
Bitmap Bitmap::Clone() const
{
    Bitmap copy(m_impl->width, m_impl->height, m_impl->format);
    copy.m_impl->palette = m_impl->palette;
    if (m_impl->format == PixelFormat::TwoColor) {
        copy.m_impl->indices = m_impl->indices;
        return copy;
    }
    LockedPixels from = Lock(LockMode::Read);
    LockedPixels to = copy.Lock(LockMode::Write);
    // Only the bytes that hold pixels are copied, row by row, as a surface's stride may include
    // padding after them.
    const int bytes = m_impl->format == PixelFormat::A8 ? m_impl->width : m_impl->width * 4;
    for (int y = 0; y < m_impl->height; ++y) {
        std::memcpy(to.Row(y), from.Row(y), size_t(bytes));
    }
    return copy;
}

// The method is const because the Impl pointer does not change, yet the pixels it exposes are
// writable and shared with every copy of this bitmap. In a two-colour bitmap the stride equals the
// width, one byte per pixel.
LockedPixels Bitmap::Lock(LockMode mode) const
{
    const bool write = mode != LockMode::Read;
    if (m_impl->format == PixelFormat::TwoColor) {
        return LockedPixels(m_impl, m_impl->indices.data(), m_impl->width, m_impl->width, m_impl->height,
                            m_impl->format, write);
    }
    // Pending Cairo drawing must reach memory before the pixels are read or written directly.
    cairo_surface_flush(m_impl->surface.get());
    return LockedPixels(m_impl, cairo_image_surface_get_data(m_impl->surface.get()),
                        cairo_image_surface_get_stride(m_impl->surface.get()), m_impl->width, m_impl->height,
                        m_impl->format, write);
}

Color Bitmap::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_impl->width || y >= m_impl->height) {
        return Colors::Transparent;
    }
    if (m_impl->format == PixelFormat::TwoColor) {
        // Index bytes written through a lock can hold any value; taking the lowest bit keeps the
        // palette access in range.
        return m_impl->palette[m_impl->indices[size_t(y) * size_t(m_impl->width) + size_t(x)] & 1];
    }
    LockedPixels px = Lock(LockMode::Read);
    if (m_impl->format == PixelFormat::A8) {
        // A mask has no colour, so its value is returned as the alpha of black.
        return Color(px.Row(y)[x], 0, 0, 0);
    }
    const std::uint32_t w = reinterpret_cast<const std::uint32_t*>(px.Row(y))[x];
    if (m_impl->format == PixelFormat::Rgb24) {
        // The top byte of an Rgb24 word is unused and may hold anything, so the alpha is forced to
        // opaque.
        return Color(0xFF000000u | (w & 0xFFFFFFu));
    }
    return FromPremultiplied(w);
}

void Bitmap::SetPixel(int x, int y, Color c)
{
    if (x < 0 || y < 0 || x >= m_impl->width || y >= m_impl->height) {
        return;
    }
    if (m_impl->format == PixelFormat::TwoColor) {
        // A tie goes to entry 0. With a black and white palette, opaque 0x808080 is 3 * 128 = 384
        // from black and 3 * 127 = 381 from white, so it takes the white entry.
        const int index = ColourDistance(c, m_impl->palette[1]) < ColourDistance(c, m_impl->palette[0]) ? 1 : 0;
        SetIndex(x, y, index);
        return;
    }
    LockedPixels px = Lock(LockMode::ReadWrite);
    if (m_impl->format == PixelFormat::A8) {
        px.Row(y)[x] = c.A();
    } else if (m_impl->format == PixelFormat::Rgb24) {
        // The colour's alpha is dropped, not blended: a half-transparent red is stored as full
        // red.
        reinterpret_cast<std::uint32_t*>(px.Row(y))[x] = 0xFF000000u | c.Rgb();
    } else {
        reinterpret_cast<std::uint32_t*>(px.Row(y))[x] = PremultipliedWord(c);
    }
}

// Overwrites every pixel without blending, following the same conversion rules as SetPixel for
// each format. The palette of a two-colour bitmap stays as it is; only the indices change.
void Bitmap::Clear(Color c)
{
    if (m_impl->format == PixelFormat::TwoColor) {
        const int index = ColourDistance(c, m_impl->palette[1]) < ColourDistance(c, m_impl->palette[0]) ? 1 : 0;
        std::fill(m_impl->indices.begin(), m_impl->indices.end(), std::uint8_t(index));
        return;
    }
    LockedPixels px = Lock(LockMode::Write);
    for (int y = 0; y < m_impl->height; ++y) {
        if (m_impl->format == PixelFormat::A8) {
            std::memset(px.Row(y), c.A(), size_t(m_impl->width));
            continue;
        }
        const std::uint32_t word =
            m_impl->format == PixelFormat::Rgb24 ? (0xFF000000u | c.Rgb()) : PremultipliedWord(c);
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(px.Row(y));
        std::fill(row, row + m_impl->width, word);
    }
}

std::array<Color, 2> Bitmap::GetPalette() const
{
    return m_impl->palette;
}
// The indices stay untouched, so existing pixels change colour at once, also in bitmaps that share
// this storage.
void Bitmap::SetPalette(std::array<Color, 2> palette)
{
    m_impl->palette = palette;
}

int Bitmap::GetIndex(int x, int y) const
{
    if (m_impl->format != PixelFormat::TwoColor || x < 0 || y < 0 || x >= m_impl->width || y >= m_impl->height) {
        return 0;
    }
    return m_impl->indices[size_t(y) * size_t(m_impl->width) + size_t(x)] & 1;
}

void Bitmap::SetIndex(int x, int y, int index)
{
    if (m_impl->format != PixelFormat::TwoColor || x < 0 || y < 0 || x >= m_impl->width || y >= m_impl->height) {
        return;
    }
    // Only the lowest bit is stored: 2 becomes 0 and 3 becomes 1.
    m_impl->indices[size_t(y) * size_t(m_impl->width) + size_t(x)] = std::uint8_t(index & 1);
}

void Bitmap::SavePng(const std::string& path) const
{
    // A two-colour bitmap is written as its converted ARGB picture, so the file does not keep the
    // palette.
    SurfacePtr source = SourceSurfaceOf(*this);
    const cairo_status_t st = cairo_surface_write_to_png(source.get(), path.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
        TARN_THROW("cannot write PNG file " + path + ": " + cairo_status_to_string(st));
    }
}

// For surface formats the result is another reference to the bitmap's own surface, so drawing on
// it changes the bitmap; CairoCanvas relies on this. For a two-colour bitmap it is a new surface
// that later changes to the indices or palette do not reach. Either way the caller owns one
// reference.
SurfacePtr SourceSurfaceOf(const Bitmap& bitmap)
{
    const auto& impl = *bitmap.GetImpl();
    if (impl.format != PixelFormat::TwoColor) {
        cairo_surface_flush(impl.surface.get());
        return SurfacePtr(cairo_surface_reference(impl.surface.get()));
    }
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, impl.width, impl.height));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
        TARN_THROW("cannot convert a two-colour bitmap for drawing");
    }
    cairo_surface_flush(s.get());
    std::uint8_t* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    // Both palette entries are converted once, so each pixel costs only a lookup.
    const std::uint32_t words[2] = {PremultipliedWord(impl.palette[0]), PremultipliedWord(impl.palette[1])};
    for (int y = 0; y < impl.height; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < impl.width; ++x) {
            row[x] = words[impl.indices[size_t(y) * size_t(impl.width) + size_t(x)] & 1];
        }
    }
    // The pixels were written behind Cairo's back, so it must be told before it draws from the
    // surface.
    cairo_surface_mark_dirty(s.get());
    return s;
}

} // namespace mervok::tarn::graphics
