/*
 * Opens a PDF held in memory and draws its pages one at a time into packed RGB. A first pass
 * measures the pages with PagePixels and refuses the document if one breaks the limits; a second
 * pass draws each page at that same size, converts it with ToRgb and hands it to the caller. Page
 * indexes count from 0, while the error messages count from 1.
 */
#include "burn/report/PdfPages.h"

#include "common/TarnException.h"

#include <bit>
#include <boost/format.hpp>
#include <cmath>
#include <memory>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <utility>

namespace mervok::tarn {

namespace {

// The byte offsets for the 32-bit formats below hold only in this order; elsewhere they would pick
// the wrong channels.
static_assert(std::endian::native == std::endian::little, "rendered pixel words are read as little-endian");

// poppler's 32-bit formats hold each pixel as one native-endian word 0xAARRGGBB, that is blue, green, red,
// alpha in memory on this little-endian machine; bgr24 is blue, green, red.
RenderedPage ToRgb(const poppler::image& image)
{
    RenderedPage page;
    page.width = image.width();
    page.height = image.height();
    page.rgb.resize(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height) * 3);
    const int bytesPerRow = image.bytes_per_row();
    const auto* data = reinterpret_cast<const std::uint8_t*>(image.const_data());
    std::uint8_t* out = page.rgb.data();
    for (int y = 0; y < page.height; ++y) {
        // Rows are located by bytes_per_row, since a row can be padded beyond its pixels; the
        // output has no such gaps.
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow);
        for (int x = 0; x < page.width; ++x) {
            switch (image.format()) {
            // Red 0x11, green 0x22 and blue 0x33 make the word 0xFF112233, stored as 33 22 11 FF,
            // so red is at offset 2. The fourth byte is dropped.
            case poppler::image::format_argb32:
            case poppler::image::format_rgb24:
                *out++ = row[4 * x + 2];
                *out++ = row[4 * x + 1];
                *out++ = row[4 * x];
                break;
            case poppler::image::format_bgr24:
                *out++ = row[3 * x + 2];
                *out++ = row[3 * x + 1];
                *out++ = row[3 * x];
                break;
            case poppler::image::format_gray8:
                out[0] = out[1] = out[2] = row[x];
                out += 3;
                break;
            default:
                TARN_THROW(boost::format("unsupported rendered PDF image format %d") % image.format());
            }
        }
    }
    return page;
}

// The raster of the page at dpi: its crop box rounded up to whole pixels, as pdftoppm makes it, not rounded to
// nearest; portrait whatever the page's orientation. Negative for a box that gives no raster.
std::pair<double, double> PagePixels(const poppler::page& page, double dpi)
{
    const poppler::rectf box = page.page_rect(poppler::crop_box);
    // At 100 dpi a box of 595 by 842 points gives 826.4 by 1169.4, so 827 by 1170 pixels.
    double width = std::ceil(box.width() * (dpi / 72.0));
    double height = std::ceil(box.height() * (dpi / 72.0));
    // A page turned by a quarter trades its sides: 827 by 1170 becomes 1170 by 827.
    if (page.orientation() == poppler::page::landscape || page.orientation() == poppler::page::seascape)
        std::swap(width, height);
    // NaN would slip through the caller's comparisons, which are false for it; -1 fails the test
    // for at least one pixel.
    if (!std::isfinite(width) || !std::isfinite(height))
        return {-1, -1};
    return {width, height};
}

std::unique_ptr<poppler::page> OpenPage(poppler::document& document, int index)
{
    std::unique_ptr<poppler::page> page(document.create_page(index));
    if (!page)
        TARN_THROW(boost::format("Failed to render PDF page %d") % (index + 1));
    return page;
}

} // namespace

void ForEachRenderedPdfPage(std::span<const std::uint8_t> pdf, double dpi,
                            const std::function<void(const RenderedPage&)>& visit, const PdfRenderLimits& limits)
{
    // The document reads the caller's bytes without copying them, so pdf must stay alive until
    // this function returns.
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(reinterpret_cast<const char*>(pdf.data()), static_cast<int>(pdf.size())));
    if (!document || document->is_locked())
        TARN_THROW("Failed to create poppler document");
    const int pages = document->pages();
    if (pages > limits.maxPages)
        TARN_THROW(boost::format("PDF of %d pages refused: more than %d pages") % pages % limits.maxPages);
    // Every page is measured before the first is drawn, so a refused document costs no rendering.
    for (int index = 0; index < pages; ++index) {
        const auto [width, height] = PagePixels(*OpenPage(*document, index), dpi);
        if (width < 1 || height < 1)
            TARN_THROW(boost::format("Failed to render PDF page %d") % (index + 1));
        // Multiplied as doubles, so huge sides cannot overflow. Since each side is at least 1,
        // neither can exceed the limit either, which with the default limit keeps the int casts
        // below in range.
        if (width * height > static_cast<double>(limits.maxPagePixels))
            TARN_THROW(boost::format("PDF page %d of %.0fx%.0f pixels refused: more than %lld pixels") % (index + 1) %
                       width % height % limits.maxPagePixels);
    }
    poppler::page_renderer renderer;
    for (int index = 0; index < pages; ++index) {
        const std::unique_ptr<poppler::page> page = OpenPage(*document, index);
        const auto [width, height] = PagePixels(*page, dpi);
        const poppler::image image =
            renderer.render_page(page.get(), dpi, dpi, 0, 0, static_cast<int>(width), static_cast<int>(height));
        if (!image.is_valid())
            TARN_THROW(boost::format("Failed to render PDF page %d") % (index + 1));
        // The page is a temporary: visit must copy what it wants to keep after it returns.
        visit(ToRgb(image));
    }
}

} // namespace mervok::tarn
