// Fonts by family, size (points at a fixed 96 dpi, or pixels) and style. Every named family renders as
// DejaVu Sans of the same weight and slant and the generic monospace family as DejaVu Sans Mono; the font
// files are loaded from fixed paths, so text measures and renders the same on every machine.
#pragma once

#include <string>

namespace mervok::tarn::graphics {

// Points convert to pixels at this resolution (1 pt = 4/3 px).
inline constexpr double kDotsPerInch = 96.0;

enum class FontStyle { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
enum class FontUnit { Pixel, Point };

class Font {
public:
    Font(std::string family, double size, FontStyle style = FontStyle::Regular, FontUnit unit = FontUnit::Point);
    // The generic monospace family.
    static Font GenericMonospace(double size, FontStyle style = FontStyle::Regular, FontUnit unit = FontUnit::Point);

    const std::string& GetFamily() const { return m_family; }
    double GetSize() const { return m_size; }
    FontStyle GetStyle() const { return m_style; }
    FontUnit GetUnit() const { return m_unit; }
    bool IsMonospace() const { return m_monospace; }
    bool IsBold() const { return m_style == FontStyle::Bold || m_style == FontStyle::BoldItalic; }
    bool IsItalic() const { return m_style == FontStyle::Italic || m_style == FontStyle::BoldItalic; }

    // The em size in pixels (0 for a size that is not finite or not positive).
    double SizeInPixels() const;
    // The distance between the baselines of two lines, in pixels.
    double GetHeight() const;
    // The font file this font renders with.
    std::string FontFile() const;

private:
    std::string m_family;
    double m_size;
    FontStyle m_style;
    FontUnit m_unit;
    bool m_monospace = false;
};

// The folder the font files are loaded from.
std::string FontFolder();

} // namespace mervok::tarn::graphics
