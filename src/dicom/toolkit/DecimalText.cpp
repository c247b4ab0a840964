/*
 * Converts through std::from_chars and std::to_chars, which never consult the locale.
 */
#include "dicom/toolkit/DecimalText.h"

#include <charconv>
#include <cmath>

namespace mervok::tarn {

std::optional<double> ParseDecimal(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\0'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, which DICOM allows.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "1.5mm" gives nothing; from_chars also reads "inf" and
    // "nan", hence the finite check.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string FormatDecimalString(double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec == std::errc() && end - buffer <= 16)
        return std::string(buffer, end);
    // Drops one significant digit at a time until the text fits: 1/3 takes 18 characters in full,
    // 17 at precision 15 and 16 at precision 14.
    for (int precision = 15; precision > 0; --precision) {
        auto [e, code] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
        if (code == std::errc() && e - buffer <= 16)
            return std::string(buffer, e);
    }
    return "0";
}

} // namespace mervok::tarn
