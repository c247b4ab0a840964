#include "annotation/framework/NumberText.h"

#include <array>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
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

// One printf conversion of a format ("%-8.2f", "%*s"): its text, the '*' width and precision it takes from
// the arguments before its value, and its length modifier ("l", "ll", "z", ...).
struct Conversion {
    std::string spec;
    std::array<int, 2> stars{};
    int starCount = 0;
    std::string_view length;

    // The value printed by the conversion, appended to the text.
    template <typename Value>
    void Append(std::string& text, Value value) const
    {
        const auto print = [&](char* buffer, std::size_t size) {
            switch (starCount) {
            case 0:
                return std::snprintf(buffer, size, spec.c_str(), value);
            case 1:
                return std::snprintf(buffer, size, spec.c_str(), stars[0], value);
            default:
                return std::snprintf(buffer, size, spec.c_str(), stars[0], stars[1], value);
            }
        };
        const int printed = print(nullptr, 0);
        if (printed <= 0)
            return;
        const std::size_t start = text.size();
        text.resize(start + static_cast<std::size_t>(printed) + 1);
        print(text.data() + start, static_cast<std::size_t>(printed) + 1);
        text.resize(start + static_cast<std::size_t>(printed));
    }

    // A negative value that rounds to zero in its format (-0.001 as "%.2f", -0.4 as "%.0f", or -0.0 itself) is
    // shown as zero: a reader takes "-0.00" for a measured lean to one side. The value is printed again as +0
    // so that width, flags and precision stay those of the format ("%+.2f" gives "+0.00").
    template <typename Floating>
    void AppendFloating(std::string& text, Floating value) const
    {
        const std::size_t start = text.size();
        Append(text, value);
        if (!std::isfinite(value) || !std::signbit(value))
            return;
        if (std::string_view(text).substr(start).find_first_of("123456789") != std::string_view::npos)
            return;
        text.resize(start);
        Append(text, Floating(0));
    }

    // The next argument, of the integer type the length modifier names, appended. The argument list is passed
    // by pointer so that the caller's list moves on with it.
    template <typename Int, typename Long, typename LongLong, typename Size>
    void AppendInteger(std::string& text, va_list* args) const
    {
        if (length == "l")
            Append(text, va_arg(*args, Long));
        else if (length == "ll" || length == "j")
            Append(text, va_arg(*args, LongLong));
        else if (length == "z" || length == "t")
            Append(text, va_arg(*args, Size));
        else
            Append(text, va_arg(*args, Int));
    }
};

// The conversion starting at p (on its '%'), its '*' values taken from the arguments; p is left after it.
Conversion ReadConversion(const char* format, const char*& p, va_list* args)
{
    Conversion c;
    const char* start = p++;
    const auto star = [&]() {
        if (*p == '*') {
            c.stars[c.starCount++] = va_arg(*args, int);
            ++p;
        }
    };
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr)
        ++p;
    star();
    while (IsDigit(*p))
        ++p;
    if (*p == '.') {
        ++p;
        star();
        while (IsDigit(*p))
            ++p;
    }
    const char* lengthStart = p;
    while (*p != '\0' && std::strchr("hlLjzt", *p) != nullptr)
        ++p;
    c.length = std::string_view(lengthStart, static_cast<std::size_t>(p - lengthStart));
    if (*p == '\0')
        throw std::invalid_argument(std::string("format \"") + format + "\" ends inside a conversion");
    ++p;
    c.spec.assign(start, p);
    return c;
}

} // namespace

std::string FormatText(const char* format, ...)
{
    ScopedCLocale locale;
    va_list args;
    va_start(args, format);
    std::string text;
    try {
        const char* p = format;
        while (*p != '\0') {
            if (*p != '%') {
                const char* next = std::strchr(p, '%');
                const std::size_t length = next ? static_cast<std::size_t>(next - p) : std::strlen(p);
                text.append(p, length);
                p += length;
                continue;
            }
            if (p[1] == '%') {
                text += '%';
                p += 2;
                continue;
            }
            // One conversion at a time, so that each floating-point value can be checked on its own.
            const Conversion c = ReadConversion(format, p, &args);
            switch (c.spec.back()) {
            case 'd':
            case 'i':
                c.AppendInteger<int, long, long long, std::ptrdiff_t>(text, &args);
                break;
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                c.AppendInteger<unsigned int, unsigned long, unsigned long long, std::size_t>(text, &args);
                break;
            case 'c':
                c.Append(text, va_arg(args, int));
                break;
            case 's':
                c.Append(text, va_arg(args, const char*));
                break;
            case 'p':
                c.Append(text, va_arg(args, void*));
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (c.length == "L")
                    c.AppendFloating(text, va_arg(args, long double));
                else
                    c.AppendFloating(text, va_arg(args, double));
                break;
            default:
                throw std::invalid_argument(std::string("format \"") + format + "\" has a conversion \"" + c.spec +
                                            "\" that is not written here");
            }
        }
    } catch (...) {
        va_end(args);
        throw;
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
