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

namespace mervok::tarn {

namespace {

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
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow);
        for (int x = 0; x < page.width; ++x) {
            switch (image.format()) {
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

} // namespace

void ForEachRenderedPdfPage(std::span<const std::uint8_t> pdf, double dpi,
                            const std::function<void(const RenderedPage&)>& visit)
{
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(reinterpret_cast<const char*>(pdf.data()), static_cast<int>(pdf.size())));
    if (!document || document->is_locked())
        TARN_THROW("Failed to create poppler document");
    poppler::page_renderer renderer;
    for (int index = 0; index < document->pages(); ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page)
            TARN_THROW(boost::format("Failed to render PDF page %d") % (index + 1));
        // The raster covers the page rounded up to whole pixels, as pdftoppm makes it, not rounded to nearest.
        const poppler::rectf box = page->page_rect(poppler::crop_box);
        int width = static_cast<int>(std::ceil(box.width() * (dpi / 72.0)));
        int height = static_cast<int>(std::ceil(box.height() * (dpi / 72.0)));
        if (page->orientation() == poppler::page::landscape || page->orientation() == poppler::page::seascape)
            std::swap(width, height);
        const poppler::image image = renderer.render_page(page.get(), dpi, dpi, 0, 0, width, height);
        if (!image.is_valid())
            TARN_THROW(boost::format("Failed to render PDF page %d") % (index + 1));
        visit(ToRgb(image));
    }
}

} // namespace mervok::tarn
