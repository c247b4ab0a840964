// Time limits that the end-to-end tests shorten through the environment, so that a bound of a minute
// can be shown in seconds. A variable can only shorten its limit, never lengthen or switch it off.
#pragma once

#include <chrono>

// The whole seconds in the environment variable when it holds a number from 1 to the limit; the limit
// otherwise (unset, empty, not a number, out of range).
std::chrono::seconds ShortenedLimit(const char* variable, std::chrono::seconds limit);
