#include "common/DateTexts.h"

#include <algorithm>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text, char separator, bool skipEmpty)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == separator) {
            if (!(skipEmpty && current.empty()))
                parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!(skipEmpty && current.empty()))
        parts.push_back(current);
    return parts;
}

// A part of a date or time padded on the left with zeros to `width` characters (glibc pads "%04s" with
// spaces, so the padding is done here by hand).
std::string ZeroPadded(const std::string& part, std::size_t width)
{
    return part.size() >= width ? part : std::string(width - part.size(), '0') + part;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string RemoveAll(std::string text, const std::string& characters)
{
    std::string out;
    for (char c : text)
        if (characters.find(c) == std::string::npos)
            out += c;
    return out;
}

// A date or time field: one digit up to `width` digits, nothing else, and a value from `low` to `high`; a text
// that is no date ("x/y/z", a five-digit year) must give no date rather than a padded copy of itself.
std::optional<int> Field(const std::string& part, std::size_t width, int low, int high)
{
    if (part.empty() || part.size() > width ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::string ToDicomDateTime(const std::string& text)
{
    if (text.empty())
        return {};
    // YYYYMMDDhhmmss: only fourteen digits are taken so (a 14-character "1/5/2020 10:20" is no such text).
    const bool allDigits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (text.size() == 14 && allDigits)
        return text.substr(0, 8) + "T" + text.substr(8);
    // YYYYMMDD, the DICOM date every job's study date is written in: midnight of that day, as "M/D/Y" gives.
    if (text.size() == 8 && allDigits) {
        if (!Field(text.substr(4, 2), 2, 1, 12) || !Field(text.substr(6, 2), 2, 1, 31))
            return {};
        return text + "T000000";
    }
    if (text.find('T') != std::string::npos) {
        if (text.find('-') == std::string::npos)
            return text;
        if (text.find(':') == std::string::npos)
            return {};
        return RemoveAll(text, "-:");
    }
    const auto words = Split(text, ' ', true);
    if (words.empty())
        return {};
    const auto date = Split(words[0], '/', false);
    if (date.size() != 3)
        return {};
    const std::string& month = date[0];
    const std::string& day = date[1];
    const std::string& year = date[2];
    if (!Field(month, 2, 1, 12) || !Field(day, 2, 1, 31) || !Field(year, 4, 0, 9999))
        return {};
    const std::string datePart = ZeroPadded(year, 4) + ZeroPadded(month, 2) + ZeroPadded(day, 2);
    if (words.size() == 1)
        return datePart + "T000000";
    const auto time = Split(words[1], ':', false);
    if (time.size() != 3)
        return {};
    const auto parsedHours = Field(time[0], 2, 0, 23);
    if (!parsedHours || !Field(time[1], 2, 0, 59) || !Field(time[2], 2, 0, 59))
        return {};
    int hours = *parsedHours;
    if (words.size() > 2) {
        const std::string marker = Lower(words[2]);
        if (marker == "pm" && hours != 12)
            hours += 12;
        else if (marker == "am" && hours == 12)
            hours = 0;
    }
    if (hours > 23)
        return {};
    const std::string hourText = std::to_string(hours);
    return datePart + "T" + ZeroPadded(hourText, 2) + ZeroPadded(time[1], 2) + ZeroPadded(time[2], 2);
}

std::string NormalizeDateTime(const std::string& text)
{
    const auto t = text.find('T');
    if (t == std::string::npos)
        return text;
    try {
        const boost::gregorian::date date = boost::gregorian::from_simple_string(text.substr(0, t));
        const boost::posix_time::time_duration time = boost::posix_time::duration_from_string(text.substr(t + 1));
        if (date.is_special() || time.is_special() || time.is_negative() || time.hours() > 23)
            return text;
        return DateTimeToText(boost::posix_time::ptime(date, time));
    } catch (...) {
        return text;
    }
}

std::string DateTimeToText(const boost::posix_time::ptime& time)
{
    return boost::posix_time::to_simple_string(time);
}

std::string IntToString(int value)
{
    return std::to_string(value);
}

std::string BoolToString(bool value)
{
    return value ? "1" : "0";
}
