#include "annotation/framework/NumberText.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace mervok::tarn::annotation {

namespace {

// The C locale object, created once; uselocale switches only the calling thread.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

class ScopedCLocale {
public:
    ScopedCLocale() : m_previous(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_previous); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_previous;
};

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t SkipDigits(std::string_view text, std::size_t i)
{
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

} // namespace

std::string FormatText(const char* format, ...)
{
    ScopedCLocale c;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    return text;
}

int ParseInt(std::string_view text)
{
    const std::string copy(text);
    const long long value = strtoll_l(copy.c_str(), nullptr, 10, CLocale());
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

double ParseDouble(std::string_view text)
{
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, CLocale());
}

std::optional<ScannedNumber> ScanDecimalNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t mantissa = i;
    std::size_t end = SkipDigits(text, i);
    bool digits = end > mantissa;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fraction = end + 1;
        end = SkipDigits(text, fraction);
        digits = digits || end > fraction;
    }
    if (!digits)
        return std::nullopt;
    std::size_t valueEnd = end;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        const std::size_t exponentEnd = SkipDigits(text, exponent);
        end = exponentEnd > exponent ? exponentEnd : exponent;
        if (exponentEnd > exponent)
            valueEnd = exponentEnd;
    }

    // from_chars takes no "+" and is locale-independent; the digits have been checked above.
    std::string number(text.substr(mantissa, valueEnd - mantissa));
    double magnitude = 0.0;
    const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    if (error == std::errc::result_out_of_range) {
        // Too large gives infinity and too small zero, as strtod does; the range check refuses the former.
        const std::size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
        magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc() || ptr != number.data() + number.size()) {
        return std::nullopt;
    }
    return ScannedNumber{text[start] == '-' ? -magnitude : magnitude, end};
}

std::optional<double> ParseWholeDecimalNumber(std::string_view text)
{
    const std::optional<ScannedNumber> number = ScanDecimalNumber(text);
    if (!number || !std::isfinite(number->value))
        return std::nullopt;
    for (std::size_t i = number->end; i < text.size(); ++i) {
        if (!IsBlank(text[i]))
            return std::nullopt;
    }
    return number->value;
}

namespace {

struct ScannedInt {
    std::optional<int> value; // none without a digit, or beyond the int range
    std::size_t end = 0;      // index of the first character after the digits
};

// Leading blanks, an optional sign and the digits that follow.
ScannedInt ScanLeadingInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t digits = i;
    const std::size_t end = SkipDigits(text, i);
    if (end == digits)
        return {std::nullopt, end};
    // The magnitude is read with its sign so that the int minimum, whose magnitude int cannot hold, fits.
    std::string number(negative ? "-" : "");
    number.append(text.substr(digits, end - digits));
    int value = 0;
    const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || ptr != number.data() + number.size())
        return {std::nullopt, end};
    return {value, end};
}

} // namespace

std::optional<int> ParseWholeInt(std::string_view text)
{
    const ScannedInt number = ScanLeadingInt(text);
    for (std::size_t j = number.end; j < text.size(); ++j) {
        if (!IsBlank(text[j]))
            return std::nullopt;
    }
    return number.value;
}

std::optional<int> ParseLeadingInt(std::string_view text)
{
    return ScanLeadingInt(text).value;
}

std::optional<double> ParseXmlNumber(std::string_view text)
{
    const std::optional<ScannedNumber> number = ScanDecimalNumber(text);
    if (!number || !std::isfinite(number->value))
        return std::nullopt;
    // atof reads "0x10" as 16: a bare "0" before an "x" is the start of a hexadecimal number, not zero.
    if (number->end < text.size() && (text[number->end] == 'x' || text[number->end] == 'X')) {
        std::size_t i = 0;
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (number->end == i + 1 && text[i] == '0')
            return std::nullopt;
    }
    return number->value;
}

} // namespace mervok::tarn::annotation
