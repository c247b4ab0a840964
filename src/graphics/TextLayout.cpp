/*
 * Turns text into positioned glyphs and line widths with a cairo scaled font, and keeps the
 * results in one cache for the process. Measuring and copying both go through the shared look-up,
 * which converts the text to UTF-8, searches by font file, pixel size and text, and shapes the
 * text on a miss. Layouts are handed out as shared pointers to const, so one that a caller still
 * holds outlives its removal from the cache.
 */
#include "graphics/TextLayout.h"

#include "graphics/CairoFonts.h"

#include "common/BoundedLruCache.h"
#include "common/TarnException.h"
#include "common/TextEncoding.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace mervok::tarn::graphics {

namespace {

struct ScaledFontDeleter {
    void operator()(cairo_scaled_font_t* f) const { cairo_scaled_font_destroy(f); }
};
using ScaledFontPtr = std::unique_ptr<cairo_scaled_font_t, ScaledFontDeleter>;

// The pixel size goes into the font matrix and the other matrix stays identity, so extents and
// glyph positions come back in pixels.
ScaledFontPtr MakeScaledFont(const Font& font, double px)
{
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, px, px);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    ApplyTextOptions(options, true);
    ScaledFontPtr scaled(cairo_scaled_font_create(FontFaceFor(font), &size, &identity, options));
    // The scaled font keeps its own copy of the options, so they can be released here, before the
    // check that may throw.
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(scaled.get()) != CAIRO_STATUS_SUCCESS) {
        TARN_THROW("cannot scale font " + font.FontFile());
    }
    return scaled;
}

// Shapes the text in the font, line by line and tab by tab.
TextLayout LayOut(std::string_view text, const Font& font, double px)
{
    TextLayout layout;
    ScaledFontPtr scaled = MakeScaledFont(font, px);
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(scaled.get(), &extents);
    layout.lineHeight = extents.height;
    layout.ascent = extents.ascent;
    // Empty text still reports line height and ascent, but has no lines and a height of 0.
    if (text.empty()) {
        return layout;
    }
    const double tab = TabStopInterval(font);
    size_t lineStart = 0;
    size_t lineIndex = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = text.size();
        }
        TextLine line;
        line.firstGlyph = layout.glyphs.size();
        // With a line height of 20 and an ascent of 16, the third line (index 2) has its baseline
        // at 56.
        const double baseline = lineIndex * layout.lineHeight + layout.ascent;
        double penX = 0.0;
        size_t segStart = lineStart;
        while (segStart <= lineEnd) {
            size_t segEnd = lineEnd;
            // A tab ends the segment and is not shaped: it moves the pen and leaves no glyph.
            for (size_t i = segStart; i < lineEnd; ++i) {
                if (text[i] == '\t') {
                    segEnd = i;
                    break;
                }
            }
            std::string segment;
            segment.reserve(segEnd - segStart);
            for (size_t i = segStart; i < segEnd; ++i) {
                if (text[i] != '\r')
                    segment.push_back(text[i]);
            }
            if (!segment.empty()) {
                // A null pointer makes cairo allocate the array, which is why it is freed below.
                cairo_glyph_t* glyphs = nullptr;
                int count = 0;
                const cairo_status_t st =
                    cairo_scaled_font_text_to_glyphs(scaled.get(), 0.0, 0.0, segment.data(), int(segment.size()),
                                                     &glyphs, &count, nullptr, nullptr, nullptr);
                if (st == CAIRO_STATUS_SUCCESS) {
                    for (int g = 0; g < count; ++g) {
                        // Each segment is shaped from x 0, so the pen position reached so far is
                        // added to place it in the line.
                        layout.glyphs.push_back({glyphs[g].index, penX + glyphs[g].x, baseline});
                    }
                    // The pen ends after the last glyph's advance, independent of where the first one starts.
                    if (count > 0) {
                        cairo_glyph_t last = glyphs[count - 1];
                        cairo_text_extents_t le;
                        cairo_scaled_font_glyph_extents(scaled.get(), &last, 1, &le);
                        penX += glyphs[count - 1].x + le.x_advance;
                    }
                }
                cairo_glyph_free(glyphs);
            }
            if (segEnd < lineEnd) { // a tab
                // At 16 pixels the stops are 62 apart: a pen at 40 goes to 62, and one at 62 goes
                // to 124. The 1e-9 makes a pen that rounding left just short of a stop count as
                // standing on it.
                penX = (std::floor(penX / tab + 1e-9) + 1.0) * tab;
                segStart = segEnd + 1;
            } else {
                break;
            }
        }
        // A tab at the end of a line has already moved the pen, so it counts towards the width.
        line.width = penX;
        line.glyphCount = layout.glyphs.size() - line.firstGlyph;
        layout.lines.push_back(line);
        layout.width = std::max(layout.width, penX);
        ++lineIndex;
        if (lineEnd >= text.size()) {
            break;
        }
        lineStart = lineEnd + 1;
        // For "a\n" the next start is 2, equal to the size, so a second line is added here and the
        // height comes to two lines.
        if (lineStart == text.size()) { // a final "\n" opens an empty last line
            layout.lines.push_back({0.0, layout.glyphs.size(), 0});
            ++lineIndex;
            break;
        }
    }
    layout.height = double(layout.lines.size()) * layout.lineHeight;
    return layout;
}

// What a layout follows from: the font file, its size in pixels and the text.
struct LayoutKey {
    // Anything new that changes the result of LayOut needs a field here and a share in the hash,
    // or a layout made under other conditions would be returned.
    std::string fontFile;
    double px = 0.0;
    std::string text;
    bool operator==(const LayoutKey&) const = default;
};

struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& key) const
    {
        // The multiplication binds before the xor. Without the factor, a text equal to its font
        // file name would cancel out to zero.
        const std::size_t h = std::hash<std::string>{}(key.text) ^ std::hash<std::string>{}(key.fontFile) * 31u;
        return h ^ std::hash<double>{}(key.px) * 131u;
    }
};

// Laid out texts, shared by every canvas of the process: the labels and report rows of a series are the same
// texts in the same fonts on every image.
BoundedLruCache<LayoutKey, TextLayout, LayoutKeyHash>& KeptLayouts()
{
    // Built on the first call, which the language makes happen once even when threads race for it.
    static BoundedLruCache<LayoutKey, TextLayout, LayoutKeyHash> layouts(4096, 8u * 1024 * 1024);
    return layouts;
}

} // namespace

double TabStopInterval(const Font& font)
{
    return kTabStopEms * font.SizeInPixels();
}

std::shared_ptr<const TextLayout> SharedTextLayout(std::string_view given, const Font& font)
{
    const double px = font.SizeInPixels();
    // Without a positive size there is nothing to scale, so one shared layout of zeros is returned
    // before the text is converted or the font is used.
    if (px <= 0.0) {
        static const auto empty = std::make_shared<const TextLayout>();
        return empty;
    }
    // Converted before the look-up, so a text that is not UTF-8 is reported each time it is drawn.
    LayoutKey key{font.FontFile(), px, TextAsUtf8(given, "text layout")};
    if (std::shared_ptr<const TextLayout> kept = KeptLayouts().FindKey(key)) {
        return kept;
    }
    // Shapes the converted text from the key, not the bytes given. If this throws, nothing is
    // kept.
    auto layout = std::make_shared<const TextLayout>(LayOut(key.text, font, px));
    // An estimate for the cache's byte limit. It has to be taken before the key is moved away on
    // the next statement. With 24-byte glyph records, 20 glyphs add 480 bytes.
    const std::size_t bytes = sizeof(LayoutKey) + key.text.size() + key.fontFile.size() + sizeof(TextLayout) +
                              layout->glyphs.size() * sizeof(PositionedGlyph) + layout->lines.size() * sizeof(TextLine);
    KeptLayouts().Keep(std::move(key), layout, bytes);
    return layout;
}

TextLayout LayoutText(std::string_view given, const Font& font)
{
    // Copies the glyph and line vectors, which a caller that just reads can avoid with
    // SharedTextLayout.
    return *SharedTextLayout(given, font);
}

void ClearTextLayouts()
{
    KeptLayouts().Clear();
}

SizeF MeasureText(std::string_view text, const Font& font)
{
    // Measuring fills the cache too, so a later request for the same text and font can reuse the
    // layout.
    const std::shared_ptr<const TextLayout> layout = SharedTextLayout(text, font);
    return {layout->width, layout->height};
}

} // namespace mervok::tarn::graphics
