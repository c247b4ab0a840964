// Reads what the process-wide log received while the object lived (starting the log when needed).
#pragma once

#include <cstdint>
#include <string>

class LogCapture {
public:
    LogCapture();
    // The log text written since construction.
    std::string Text() const;
    // How many times needle occurs in that text.
    int Count(const std::string& needle) const;

private:
    std::string m_file;
    std::uintmax_t m_start = 0;
};
