// Numbers in annotation XML, labels and report texts, written and read in the C locale's form whatever
// locale the process runs in.
#pragma once

#include <string>
#include <string_view>

namespace mervok::tarn::annotation {

// printf formatting ("%d", "%.2f", "%+.1f", "%5.2f", ...) with the C locale's decimal point.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// As atoi: optional blanks and sign, then the leading digits; no digits give 0. Values beyond the int
// range give its nearest end instead of undefined behaviour.
int ParseInt(std::string_view text);
// As atof in the C locale: the leading decimal number; none gives 0.0.
double ParseDouble(std::string_view text);

} // namespace mervok::tarn::annotation
