/*
 * Checks text for valid UTF-8 and turns Windows-1252 bytes into UTF-8. TextAsUtf8() ties the parts
 * together: text that passes IsValidUtf8() is returned as it is, other text goes whole through
 * Windows1252ToUtf8(), which maps each byte to a code point and encodes it with AppendUtf8(). No
 * state is kept between calls.
 */
#include "common/TextEncoding.h"

#include "common/Log.h"

#include <cstdint>

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Has no four-byte form: the largest code point its caller passes is 0x2122 from the table. The
// degree sign 0xB0 becomes C2 B0, and 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        std::size_t extra = 0;
        char32_t min = 0;
        char32_t c = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            // min is the smallest code point that needs this length, so that overlong forms can be
            // told: C0 AF decodes to 0x2F, which is below 0x80.
            extra = 1, min = 0x80, c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, c = b & 0x07;
        } else {
            // A continuation byte in lead position, such as a lone 0xB0, ends here, as do 0xF8 and
            // above.
            return false;
        }
        // The lead byte is counted in the remainder: with extra = 2, three bytes must be left.
        // This keeps text[i + k] inside the view.
        if (text.size() - i <= extra) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto n = static_cast<std::uint8_t>(text[i + k]);
            if ((n & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (n & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values beyond Unicode are not UTF-8.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const auto b = static_cast<std::uint8_t>(ch);
        AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? kHighControls[b - 0x80] : char32_t(b));
    }
    return out;
}

// One invalid byte changes the reading of the whole text: a valid pair such as C3 A9 elsewhere in
// it then becomes two characters.
std::string TextAsUtf8(std::string_view text, const char* where)
{
    if (IsValidUtf8(text)) {
        return std::string(text);
    }
    std::string converted = Windows1252ToUtf8(text);
    LogMessage("WARNING: %s: text that is not UTF-8 read as Windows-1252: \"%s\"\n", where, converted.c_str());
    return converted;
}
