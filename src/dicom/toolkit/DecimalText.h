// Decimal texts of DICOM (DS, IS) read and written with "." whatever the process locale is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervok::tarn {

// Leading and trailing spaces are ignored; anything else that is not a number gives nothing.
std::optional<double> ParseDecimal(std::string_view text);
// The shortest text of at most 16 characters (the DS limit) that reads back as close to `value` as DS allows.
std::string FormatDecimalString(double value);

} // namespace mervok::tarn
