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

// Renders every page of the PDF, first to last, at dpi in both directions (whole page, no rotation) and hands
// each to visit. Throws tarnexception_t "Failed to create poppler document" when the bytes do not open as a PDF
// (no passwords are tried), and "Failed to render PDF page %d" when a page cannot be drawn.
void ForEachRenderedPdfPage(std::span<const std::uint8_t> pdf, double dpi,
                            const std::function<void(const RenderedPage&)>& visit);

} // namespace mervok::tarn
