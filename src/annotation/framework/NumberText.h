// Numbers in annotation XML, labels and report texts, written and read in the C locale's form whatever
// locale the process runs in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mervok::tarn::annotation {

// printf formatting ("%d", "%.2f", "%+.1f", "%5.2f", ...) with the C locale's decimal point. A number that
// rounds to zero never prints with a minus sign ("%.2f" of -0.001 gives "0.00", "%+.2f" gives "+0.00").
// Positional arguments ("%1$d") and "%n" are not written: such a format throws std::invalid_argument.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// As atoi: optional blanks and sign, then the leading digits; no digits give 0. Values beyond the int
// range give its nearest end instead of undefined behaviour.
int ParseInt(std::string_view text);
// As atof in the C locale: the leading decimal number; none gives 0.0.
double ParseDouble(std::string_view text);

// The whole text is one decimal integer (blanks around it allowed) within the int range; otherwise none, so
// that "12abc" is refused instead of being read as 12.
std::optional<int> ParseWholeInt(std::string_view text);
// As the standard library's stoi reads a typed number: optional blanks and sign, then the leading digits, the
// rest ignored ("12abc" gives 12); none when there is no digit or the number lies beyond the int range, where
// stoi would throw.
std::optional<int> ParseLeadingInt(std::string_view text);

struct ScannedNumber {
    double value = 0.0;
    std::size_t end = 0; // index of the first character after the number
};

// Leading blanks, an optional sign, digits with an optional decimal point (at least one digit), and an
// optional exponent; an "e" without exponent digits is taken as part of the number, as glibc's scanf takes it,
// so that an exponent can be typed one character at a time. "inf", "nan" and hexadecimal forms are not read:
// a number edit must never hold a value that is not finite. Nothing is read (nullopt) without a digit.
std::optional<ScannedNumber> ScanDecimalNumber(std::string_view text);

// The whole text is one finite decimal number, blanks around it allowed; otherwise none.
std::optional<double> ParseWholeDecimalNumber(std::string_view text);

// A number read from annotation XML: the leading finite decimal number, as atof reads it ("1.5mm" gives 1.5).
// None for text that is no number, and for what atof would turn into a value no annotation can hold or that
// the writer did not mean as a decimal: "nan", "inf", an overflow such as "1e999", and hexadecimal "0x10".
std::optional<double> ParseXmlNumber(std::string_view text);

} // namespace mervok::tarn::annotation
