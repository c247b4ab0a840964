// The text of the program's exception that a piece of code throws, for tests of error messages.
#pragma once

#include "common/TarnException.h"

#include <functional>
#include <string>

// The message of the tarnexception_t that run throws; empty when it throws none.
inline std::string ErrorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const mervok::tarn::tarnexception_t& e) {
        return e.what();
    }
    return {};
}
