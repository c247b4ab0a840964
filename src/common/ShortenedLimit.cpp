/*
 * Lets an environment variable replace the caller's limit, but only downwards.
 */
#include "common/ShortenedLimit.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

std::chrono::seconds ShortenedLimit(const char* variable, std::chrono::seconds limit)
{
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return limit;
    long long seconds = 0;
    const char* end = text + std::strlen(text);
    auto [last, error] = std::from_chars(text, end, seconds);
    // With a limit of 60, "5" gives 5, while "5s" (text left over) and "61" give 60.
    if (error != std::errc() || last != end || seconds < 1 || seconds > limit.count())
        return limit;
    return std::chrono::seconds(seconds);
}
