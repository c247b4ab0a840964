// Lays out text as the canvases draw it, and measures it.
// Rules: lines break at "\n" ("\r" is ignored); there is no wrapping. A tab moves the pen to the next tab
// stop; tab stops lie every kTabStopEms em (below) from the left edge of the text, and a tab at a stop
// moves on to the next one. A line is GetHeight() tall and the first baseline lies one ascent
// below the top. The measured width is the widest line's advance (tabs included), the height the number
// of lines times the line height. No padding is added around the text.
// Text that is not valid UTF-8 is read as Windows-1252, with a WARNING.
#pragma once

#include "graphics/Font.h"
#include "graphics/Types.h"

#include <memory>
#include <string_view>
#include <vector>

namespace mervok::tarn::graphics {

struct PositionedGlyph {
    unsigned long index = 0; // glyph index in the font file
    double x = 0.0;          // pen position relative to the text's top-left corner
    double y = 0.0;          // baseline relative to the text's top-left corner
};

struct TextLine {
    double width = 0.0;
    size_t firstGlyph = 0;
    size_t glyphCount = 0;
};

struct TextLayout {
    std::vector<PositionedGlyph> glyphs;
    std::vector<TextLine> lines;
    double width = 0.0;
    double height = 0.0;
    double lineHeight = 0.0;
    double ascent = 0.0;
};

// The tab-stop interval in em (multiples of the font's pixel size). The report boxes align their rows
// with tabs: the podiatry report puts one, two or three tabs after labels of different widths and expects
// the colons that follow to line up. Measured in the bold label font (widths in em): the rows with three
// tabs have labels of 4.52 to 5.33, those with two 7.89 to 11.43 ("Metatarsal Parabola"), those with one
// 11.81 ("First Intermetatarsal") to 13.17 ("Hallux Interphalangeus"). Every colon lands on the same stop
// only when the third stop lies above 11.43 and not above 11.81, so the interval lies in (3.81, 3.94]; 31/8
// sits in the middle and puts all those colons on the fourth stop, at 15.5 em. (Four em puts the rows with
// one tab a stop later than those with two.) The one-tab labels of the AO and EPIC boxes (up to 3.21 em,
// "Co/Ax") all stop at the first stop.
inline constexpr double kTabStopEms = 3.875;

// Distance between two tab stops for the font, in pixels.
double TabStopInterval(const Font& font);
// Throws when the font file cannot be loaded. Layouts are kept process-wide (at most 4096 of them and 8 MB), the
// least recently used dropped first: the labels and report rows of a series are laid out once.
TextLayout LayoutText(std::string_view utf8, const Font& font);
// The kept layout itself, shared rather than copied.
std::shared_ptr<const TextLayout> SharedTextLayout(std::string_view utf8, const Font& font);
void ClearTextLayouts();
SizeF MeasureText(std::string_view utf8, const Font& font);

} // namespace mervok::tarn::graphics
