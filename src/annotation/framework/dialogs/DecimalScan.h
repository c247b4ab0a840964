// Reading a decimal number at the start of a text the way the C library's "%f" conversion does, but in the
// C locale's form whatever locale the process runs in, and without the non-finite spellings.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace mervok::tarn::annotation {

struct ScannedNumber {
    double value = 0.0;
    std::size_t end = 0; // index of the first character after the number
};

// Leading blanks, an optional sign, digits with an optional decimal point (at least one digit), and an
// optional exponent; an "e" without exponent digits is taken as part of the number, as glibc's scanf takes it,
// so that an exponent can be typed one character at a time. "inf", "nan" and hexadecimal forms are not read:
// a number edit must never hold a value that is not finite. Nothing is read (nullopt) without a digit.
std::optional<ScannedNumber> ScanDecimalNumber(std::string_view text);

// The whole text is one number, blanks around it allowed.
std::optional<double> ParseWholeDecimalNumber(std::string_view text);

} // namespace mervok::tarn::annotation
