// PDF pages rendered to 8-bit RGB: the one place that reads PDF documents (through poppler).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace mervok::tarn {

struct RenderedPage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // rows packed end to end, 3 bytes per pixel in the order red, green, blue
};

// What one PDF may ask of the renderer: a few bytes of PDF can declare thousands of pages or a page of
// hundreds of inches, and each rendered page is held whole while it is handed on.
struct PdfRenderLimits {
    int maxPages = 100;
    long long maxPagePixels = 8'388'608; // an A1 sheet at 100 dpi fits
};

// Renders every page of the PDF, first to last, at dpi in both directions (whole page, no rotation) and hands
// each to visit, one page in memory at a time. Throws tarnexception_t "Failed to create poppler document" when the
// bytes do not open as a PDF (no passwords are tried), "Failed to render PDF page %d" when a page cannot be drawn,
// and, before any page is rendered, "PDF of %d pages refused: more than %d pages" or "PDF page %d of %dx%d pixels
// refused: more than %lld pixels" when the document exceeds the limits.
void ForEachRenderedPdfPage(std::span<const std::uint8_t> pdf, double dpi,
                            const std::function<void(const RenderedPage&)>& visit, const PdfRenderLimits& limits = {});

} // namespace mervok::tarn
