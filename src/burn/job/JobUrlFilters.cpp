/*
 * Turns a job URL's query into two lists and answers which series and images they keep. The query
 * is split into parameters first, each name and value is decoded afterwards, and the value is then
 * cut into entries. Matching compares exact text, so case and leading zeros count. An empty image
 * list means no restriction, whereas an empty series list means that no series counts as selected.
 */
#include "burn/job/JobUrlFilters.h"

#include <algorithm>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

namespace mervok::tarn {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%XX" becomes its byte and "+" a space; a "%" without two hex digits stays as it is.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied unchanged. "%7C"
        // gives 7 * 16 + 12 = 124, the "|" character.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

void AppendEntries(const std::string& value, std::vector<std::string>& list)
{
    std::vector<std::string> entries;
    boost::split(entries, value, boost::is_any_of("|"));
    for (std::string& entry : entries)
        if (!entry.empty())
            list.push_back(std::move(entry));
}

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace

bool JobUrlFilters::SeriesSelected(const std::string& seriesNumber) const
{
    return !series.empty() && Contains(series, seriesNumber);
}

bool JobUrlFilters::ImageKept(bool seriesSelected, const std::string& imageId) const
{
    return seriesSelected || images.empty() || Contains(images, imageId);
}

JobUrlFilters ParseJobUrlFilters(const std::string& url)
{
    JobUrlFilters filters;
    const std::size_t question = url.find('?');
    if (question == std::string::npos)
        return filters;
    std::string query = url.substr(question + 1);
    // Without a "#", find gives npos and substr keeps the whole query.
    query = query.substr(0, query.find('#'));
    std::vector<std::string> parameters;
    boost::split(parameters, query, boost::is_any_of("&"));
    for (const std::string& parameter : parameters) {
        const std::size_t equals = parameter.find('=');
        if (equals == std::string::npos)
            continue;
        // Decoding after the split lets "%26" put an "&" inside a value. The "|" split comes after
        // decoding, so "series=1%7C2" gives the entries 1 and 2, just as "series=1|2" does.
        const std::string name = PercentDecode(parameter.substr(0, equals));
        const std::string value = PercentDecode(parameter.substr(equals + 1));
        if (name == "series")
            AppendEntries(value, filters.series);
        else if (name == "images")
            AppendEntries(value, filters.images);
    }
    return filters;
}

} // namespace mervok::tarn
