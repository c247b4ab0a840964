/*
 * Maps a family and style to one of eight DejaVu files and loads that file as a Cairo font face
 * through fontconfig and FreeType. FontFile makes the choice, and FontFaceFor uses the resulting
 * path as the key of a process-wide cache guarded by a mutex. ApplyTextOptions supplies the
 * rendering options, also for the trial font made while loading.
 */
#include "graphics/Font.h"

#include "graphics/CairoFonts.h"
#include "graphics/TextLayout.h"

#include "common/TarnException.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace mervok::tarn::graphics {

namespace {

// Ignores case but accepts just these two names; a family called "Courier" counts as proportional.
bool NamesMonospace(const std::string& family)
{
    const std::string lower = boost::algorithm::to_lower_copy(family);
    return lower == "monospace" || lower == "genericmonospace";
}

} // namespace

Font::Font(std::string family, double size, FontStyle style, FontUnit unit)
    : m_family(std::move(family)),
      m_size(size),
      m_style(style),
      m_unit(unit),
      m_monospace(NamesMonospace(m_family))
{}

Font Font::GenericMonospace(double size, FontStyle style, FontUnit unit)
{
    return Font("monospace", size, style, unit);
}

double Font::SizeInPixels() const
{
    if (!std::isfinite(m_size) || m_size <= 0.0) {
        return 0.0;
    }
    // 12 points become 12 * 96 / 72 = 16 pixels.
    return m_unit == FontUnit::Point ? m_size * kDotsPerInch / 72.0 : m_size;
}

double Font::GetHeight() const
{
    return LayoutText("", *this).lineHeight;
}

std::string FontFolder()
{
    return "/usr/share/fonts/truetype/dejavu/";
}

std::string Font::FontFile() const
{
    std::string name = m_monospace ? "DejaVuSansMono" : "DejaVuSans";
    // Test the combination first, or bold italic would end in the plain bold branch.
    if (IsBold() && IsItalic()) {
        name += "-BoldOblique";
    } else if (IsBold()) {
        name += "-Bold";
    } else if (IsItalic()) {
        name += "-Oblique";
    }
    return FontFolder() + name + ".ttf";
}

// Fonts that differ in size, unit or family name but share a file share one face. The cache owns
// it, so callers must not destroy it. A failed load stores nothing, so the next call tries again.
cairo_font_face_t* FontFaceFor(const Font& font)
{
    static std::mutex mutex;
    static std::map<std::string, cairo_font_face_t*> faces; // kept for the process lifetime
    const std::string file = font.FontFile();
    std::lock_guard<std::mutex> lock(mutex);
    auto it = faces.find(file);
    if (it != faces.end()) {
        return it->second;
    }
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        TARN_THROW("font file missing: " + file + " (install fonts-dejavu-core)");
    }
    // The unique_ptr frees the pattern on the throwing paths too.
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    FcPatternAddInteger(pattern.get(), FC_INDEX, 0);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern.get());
    if (face == nullptr || cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        TARN_THROW("cannot load font file " + file);
    }
    // A scaled font proves the file is a usable font before anyone draws with it.
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, 12.0, 12.0);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    ApplyTextOptions(options, true);
    cairo_scaled_font_t* probe = cairo_scaled_font_create(face, &size, &identity, options);
    // Cairo reports failure through the object's status, so read it before the object is
    // destroyed.
    const cairo_status_t status = cairo_scaled_font_status(probe);
    cairo_scaled_font_destroy(probe);
    cairo_font_options_destroy(options);
    if (status != CAIRO_STATUS_SUCCESS) {
        // The face is not in the cache yet, so it has to be released here.
        cairo_font_face_destroy(face);
        TARN_THROW("cannot use font file " + file + ": " + cairo_status_to_string(status));
    }
    faces.emplace(file, face);
    return face;
}

void ApplyTextOptions(cairo_font_options_t* options, bool antialias)
{
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Without antialiasing, glyph pixels are either fully set or empty.
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
}

} // namespace mervok::tarn::graphics
