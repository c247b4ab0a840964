/*
 * Scans a decimal number by hand to find its extent, then lets from_chars compute the value.
 * ScanDecimalNumber reports where the number stops and tolerates text after it;
 * ParseWholeDecimalNumber builds on it and refuses infinities and trailing text other than blanks.
 */
#include "annotation/framework/dialogs/DecimalScan.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace mervok::tarn::annotation {

namespace {

bool IsBlank(char c)
{
    // The cast matters because isspace is undefined for negative char values other than EOF.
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
    // Digits on either side of the point suffice: "5." and ".5" pass, "." and "-" do not.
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
        // end and valueEnd part ways for an unfinished exponent. In "-1.5e+" end is 6, past the
        // plus sign, while valueEnd is 4, so the value is -1.5.
        end = exponentEnd > exponent ? exponentEnd : exponent;
        if (exponentEnd > exponent)
            valueEnd = exponentEnd;
    }

    // from_chars takes no "+" and is locale-independent; the digits have been checked above.
    std::string number(text.substr(mantissa, valueEnd - mantissa));
    double magnitude = 0.0;
    const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    // from_chars leaves magnitude unchanged on a range error, so it is set here: "1e999" becomes
    // infinity, "1e-999" zero.
    if (error == std::errc::result_out_of_range) {
        // Too large gives infinity and too small zero, as strtod does; the range check refuses the former.
        const std::size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
        magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc() || ptr != number.data() + number.size()) {
        return std::nullopt;
    }
    // The sign was kept out of the parsed digits and is applied now; text[start] exists because a
    // digit was found.
    return ScannedNumber{text[start] == '-' ? -magnitude : magnitude, end};
}

std::optional<double> ParseWholeDecimalNumber(std::string_view text)
{
    const std::optional<ScannedNumber> number = ScanDecimalNumber(text);
    if (!number || !std::isfinite(number->value))
        return std::nullopt;
    // "12 " passes, "12a" does not.
    for (std::size_t i = number->end; i < text.size(); ++i) {
        if (!IsBlank(text[i]))
            return std::nullopt;
    }
    return number->value;
}

} // namespace mervok::tarn::annotation
